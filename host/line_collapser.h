// Bounds what one cycle writes to the log: a sender controls how many lines
// the plug-ins write for its datagram, so within a cycle each distinct line
// is written once, its repeats are counted, and the counts follow the cycle.
#pragma once

#include "debug_sink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class LineCollapser {
public:
    // Distinct lines written in one cycle; the lines past them are counted.
    static constexpr std::size_t kMostDistinct = 100;

    LineCollapser();

    // Starts a cycle's account: until End, Take collapses.
    void Begin();
    bool InCycle() const { return inCycle; }

    // Hands the first line of each text (with its value) to `sink`; counts a
    // repeat, and a new text once kMostDistinct have been written.
    void Take(const DebugLine& line, DebugSink sink, void* context);

    // Ends the cycle: one line per repeated text, "<text> (N more times in
    // this cycle)", in the order the texts first came, then one line for the
    // lines not written.
    void End(DebugSink sink, void* context);

private:
    struct Seen {
        TarvDebugOutput::Kind output;
        std::string text;       // as FormatDebugLine writes it
        std::uint64_t repeats;  // copies after the first
    };

    // Storage kept from cycle to cycle, so that a steady stream of the same
    // lines stops allocating.
    std::vector<Seen> seen;
    std::size_t seenCount = 0;
    std::uint64_t notWritten = 0;
    bool inCycle = false;
    std::string formatted;
    std::string summary;
};

}  // namespace vantrel
