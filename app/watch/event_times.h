// The times of a shown message: when it arrived (--time) and, for a message
// from a bundle, when the bundle is due, as the bundle decoder reports it at
// its slot 1 (seconds from its arrival, 0 for "immediately").
#pragma once

#include "output_format.h"
#include "tree.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::app {

struct EventStamp {
    bool shown = false;  // the line carries the times
    std::chrono::system_clock::time_point arrival;
    std::optional<float> due;
    std::optional<std::uint64_t> timeTag;  // the bundle's, as sent
};

// Adds the times to a line as FormatReport writes it, when `stamp.shown`:
//   text  10:15:08.123 127.0.0.1:50123 /foo ,f 1.5 sent 2026-12-24T10:15:08.373000Z due +0.250s
//         ("sent immediately due now" for the time tag 1)
//   json  {... ,"time":"2026-12-24T10:15:08.123Z","timetag":{"seconds":...,"raw":...},"due":0.25}
// A time tag of 0 (some libraries' default) is read as "immediately", which
// its sender most likely meant, and the line says so.
void StampLine(std::string& line, const EventStamp& stamp, OutputStyle style);

// Local time with milliseconds, "10:15:08.123".
std::string LocalClockText(std::chrono::system_clock::time_point time);
// UTC in ISO 8601 with milliseconds, "2026-12-24T10:15:08.123Z".
std::string UtcIsoText(std::chrono::system_clock::time_point time);

// Reads the due time of the tree's first Sheafsifter: its slot 1 channel, for
// a message from the packet it walks when that packet is a bundle.
class BundleDue {
public:
    explicit BundleDue(const Tree& tree);
    std::optional<float> Read() const;
    // The time tag as the bundle holds it.
    std::optional<std::uint64_t> TimeTag() const;

private:
    Tarv_BufferChannel* packet = nullptr;
    Quen_FloatChannel* due = nullptr;
};

}  // namespace vantrel::app
