// How much one datagram can cost a tree: a Sheafsifter evaluates what is
// linked at its slots 3 and 4 once per element of a bundle, so Sheafsifters
// that reach one another through those slots multiply the work (a chain of
// N costs about (2E)^N evaluations, E the elements a datagram holds). A
// project whose tree can cost more than kMaxEvaluationsPerDatagram is
// refused at load; the cycle's own bound (host) stops a tree linked in code.
#pragma once

#include "tree.h"

#include <cstdint>
#include <string>

namespace vantrel::app {

constexpr std::uint64_t kMaxEvaluationsPerDatagram = 100000;

// Empty when every channel of `tree` costs at most the bound; otherwise the
// costliest chain, "\"a\" slot 3 -> \"b\" slot 3 -> \"c\"". For a tree
// without loops of links (a project's: its loader refuses them); linear in
// the channels and links, without recursion.
std::string FindFanOut(const Tree& tree);

}  // namespace vantrel::app
