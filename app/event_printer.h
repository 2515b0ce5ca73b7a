// Writes what the monitors report to a stream, one line per event, and
// flushes it at the end of every cycle that wrote.
#pragma once

#include "monitor.h"
#include "output_format.h"
#include "tree.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace vantrel::app {

class Watch;

class EventPrinter {
public:
    EventPrinter(std::FILE* stream, OutputStyle style) : stream(stream), style(style) {}

    // Sends the reports of every Monitor channel of `tree` here.
    void Attach(Tree& tree);
    // Passes every report through `watch` (filter, times, table) from now on.
    void SetWatch(Watch* newWatch) { watch = newWatch; }

    void BeginCycle(std::uint64_t number) { cycle = number; }
    // Flushes when the cycle wrote a line.
    void EndCycle();

    std::uint64_t LinesWritten() const { return lines; }
    OutputStyle Style() const { return style; }

private:
    static void Sink(const MonitorReport& report, void* context);

    std::FILE* stream;
    OutputStyle style;
    Watch* watch = nullptr;
    std::uint64_t cycle = 0;
    std::uint64_t lines = 0;
    bool wrote = false;
    std::string line;  // kept between events, so that a steady stream reuses it
};

}  // namespace vantrel::app
