// The account `--stats` gives at exit: what the cycles ran into.
#pragma once

#include "tree.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::app {

class RunStats {
public:
    // Watches the cycle entries of `tree` that evaluate its first receiver
    // or a decoder (a Sheafsifter or a Tagsifter).
    explicit RunStats(Tree& tree);

    // Counts one cycle from its entries' results: a receiver result above 0
    // is a datagram; a negative result of the receiver or of a decoder is a
    // refusal. Allocates nothing.
    void Count(const Cycle& cycle);

    std::uint64_t Cycles() const { return cycles; }
    std::uint64_t Datagrams() const { return datagrams; }
    std::uint64_t Refusals() const { return refusals; }

    // "stats cycles=N datagrams=N messages=N refusals=N dropped=N", with
    // "dropped=n/a" when the drops are not known.
    std::string Line(std::uint64_t messages, std::optional<std::uint64_t> dropped) const;

private:
    std::vector<int> receiverEntries;
    std::vector<int> decoderEntries;
    std::uint64_t cycles = 0;
    std::uint64_t datagrams = 0;
    std::uint64_t refusals = 0;
};

}  // namespace vantrel::app
