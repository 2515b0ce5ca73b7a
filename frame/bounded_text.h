// The length of a text that may lack its terminator, read no further than a
// bound: strnlen, which not every C runtime the plug-ins link has.
#pragma once

#include <stddef.h>
#include <string.h>

namespace vantrel::frame {

// Characters before the first zero byte among the first `limit`, or `limit`.
inline size_t BoundedLength(const char* text, size_t limit)
{
    const void* end = memchr(text, 0, limit);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - text) : limit;
}

}  // namespace vantrel::frame
