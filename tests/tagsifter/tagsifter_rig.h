// A real Tagsifter loaded through the host layer, with host channels linked
// to its five slots: a Buffer at 0, a Text for the address pattern at 1, Text
// and Value argument lists at 2 and 3, a Text for the type tags at 4.
#pragma once

#include "float_bits.h"
#include "host_channel.h"
#include "tree.h"
#include "wire_literal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::test {

class TagsifterRig {
public:
    struct Links {
        int texts = 2;         // Text channels at kTextArgumentsSlot
        int values = 3;        // Value channels at kValueArgumentsSlot
        bool address = true;   // a Text channel at kAddressSlot
        bool typeTags = true;  // a Text channel at kTypeTagsSlot
        bool buffer = true;    // a Buffer at kMessageSlot
    };

    // Written into every output before a decode, so that an output the
    // decoder leaves alone shows.
    static constexpr const char* kUntouchedText = "(untouched)";
    static constexpr float kUntouchedValue = -777.0f;

    TagsifterRig();
    explicit TagsifterRig(const Links& links);

    // Puts `bytes` into the input Buffer and evaluates the decoder once.
    float Decode(const std::string& bytes);
    // Sets every output to its untouched marker.
    void MarkOutputs();
    // The decoder's current value, as the host's own float channel reads it.
    float CurrentValue();

    static std::string TextOf(Tarv_TextChannel* channel);

    vantrel::Tree tree;
    Quen_FloatChannel* decoder = nullptr;
    Tarv_BufferChannel* buffer = nullptr;
    Tarv_TextChannel* address = nullptr;
    Tarv_TextChannel* typeTags = nullptr;
    std::vector<Tarv_TextChannel*> texts;
    std::vector<Quen_FloatChannel*> values;
};

}  // namespace vantrel::test
