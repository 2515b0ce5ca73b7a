// The host channels every benchmark row hands its results to, so that the
// rows compare the whole work: an address and a type-tag Text channel, and
// Text and Value channels for the arguments.
#pragma once

#include "tree.h"

#include <string>

namespace vantrel::bench {

// Enough for every argument of the largest workload, so that no row pays for
// a data-loss warning.
constexpr int kArgumentChannels = 100;

struct ArgumentChannels {
    Tarv_TextChannel* address;
    Tarv_TextChannel* typeTags;
    Tarv_TextChannel* texts[kArgumentChannels];
    Quen_FloatChannel* values[kArgumentChannels];
};

// Makes the channels in `tree` under ids that start with `prefix`.
ArgumentChannels MakeArgumentChannels(Tree& tree, const std::string& prefix);

// Links them to a Tagsifter's outputs (slots 1 to 4).
void LinkToTagsifter(Tree& tree, const std::string& tagsifter, const std::string& prefix);

}  // namespace vantrel::bench
