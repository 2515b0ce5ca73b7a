// The address pattern and the type tag string of an OSC message, read from
// its own bytes: what a sender sent, whatever a decoder made of it.
#pragma once

#include <cstdint>

namespace vantrel {

struct MessageHead {
    // Zero-terminated, cut to 127 characters.
    char address[128];
    char typeTags[128];  // "" when none follows the address
};

// Reads at most `count` bytes of `bytes` (null reads as empty): the address
// up to its zero byte; the type tag string, which begins with ',' at the
// next multiple of 4 after that zero, up to its own zero or the end.
void ReadMessageHead(const unsigned char* bytes, std::uint32_t count, MessageHead& head);

}  // namespace vantrel
