// The reference for the least work that reads an OSC message's address, type
// tags and i, f and s arguments safely: every read bounded by the bytes
// given, strings handed on in place. Not a full OSC reader; the benchmarks'
// practical limit.
#pragma once

#include "argument_channels.h"

#include <cstdint>

namespace vantrel::bench {

// Decodes one message into `out`; the number of arguments, or -1 when the
// bytes are not a well-formed message.
int MinimalDecodeMessage(const unsigned char* data, std::uint32_t count, ArgumentChannels& out);

// Called after each element of a bundle has been decoded into the channels.
using ElementDecoded = void (*)(void* context);

// Walks a bundle and decodes each element, calling `decoded` (when given)
// after each; the number of elements, or -1.
int MinimalDecodeBundle(const unsigned char* data, std::uint32_t count, ArgumentChannels& out,
                        ElementDecoded decoded = nullptr, void* context = nullptr);

}  // namespace vantrel::bench
