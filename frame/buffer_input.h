// The first step of both decoders' evaluation: the Buffer linked at their
// input slot, its byte count checked against their array, its bytes copied in.
#pragma once

#include "cleared_array.h"
#include "host_channel.h"

#include <stddef.h>
#include <stdint.h>

namespace vantrel::frame {

// The decoder's own lines for each refusal.
struct InputRefusals {
    const char* missing;   // nothing linked
    const char* tooLong;   // followed by the array's capacity
    const char* tooShort;  // 5 bytes or fewer
};

// [cycle] Copies the content of the Buffer linked at `slot` of `channel` into
// `bytes` and gives its byte count: 6 to N. Gives 0 after writing the
// refusal's line when nothing is linked or the count is out of range; the
// array then reads as zero, except when nothing is linked, where it is left
// as it was.
template <size_t N>
uint32_t TakeInput(Tarv_Channel& channel, int slot, Tarv_Channel*& bufferChild, unsigned char (&bytes)[N],
                   uint32_t& written, const InputRefusals& refusals)
{
    const TarvDebugOutput& log = channel.debugOutputs->messageOut;
    bufferChild = channel.GetChild(slot);
    if (!bufferChild) {
        log.ShowDebugMessage(refusals.missing);
        return 0;
    }
    auto* buffer = static_cast<Tarv_BufferChannel*>(bufferChild);
    uint32_t count = buffer->GetByteCount();
    if (count > N || count <= 5) {
        ClearWritten(bytes, written);
        if (count > N)
            log.ShowDebugMessage(refusals.tooLong, static_cast<int>(N));
        else
            log.ShowDebugMessage(refusals.tooShort);
        return 0;
    }
    ClearAndCopy(bytes, written, buffer->GetData(), count);
    return count;
}

}  // namespace vantrel::frame
