// Loops of links: a channel that reaches itself by following links. A
// plug-in evaluates what is linked to it, so a loop would recurse without end.
#pragma once

#include "tree.h"

#include <string>

namespace vantrel {

// The first loop among the links of the tree's channels, as the ids of its
// channels in link order with the slot of each link, the first channel again
// at the end: "\"a\" slot 3 -> \"b\" slot 4 -> \"a\"". Empty when there is
// none. Linear in the number of channels and links, and without recursion,
// so that a long chain cannot exhaust the stack.
std::string FindLinkLoop(const Tree& tree);

}  // namespace vantrel
