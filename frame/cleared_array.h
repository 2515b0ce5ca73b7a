// A byte array that must read as zero past what it received, cleared only as
// far as it was written since: the same bytes as clearing it whole every
// time, without clearing kilobytes per evaluation.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace vantrel::frame {

// Clears `bytes`; `written` is how far it may hold anything but zeros.
template <size_t N>
inline void ClearWritten(unsigned char (&bytes)[N], uint32_t& written)
{
    if (written == 0) return;  // as after a receive that found nothing
    memset(bytes, 0, written < N ? written : N);
    written = 0;
}

// Clears `bytes` and copies `count` bytes (at most N) into its start.
template <size_t N>
inline void ClearAndCopy(unsigned char (&bytes)[N], uint32_t& written, const void* source, uint32_t count)
{
    memcpy(bytes, source, count);
    if (written > count) memset(bytes + count, 0, (written < N ? written : N) - count);
    written = count;
}

}  // namespace vantrel::frame
