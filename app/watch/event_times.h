// The times of a shown message: when it arrived (--time) and, for a message
// from a bundle, when the bundle is due, as the bundle decoder reports it at
// its slot 1 (seconds from its arrival, 0 for "immediately").
#pragma once

#include "output_format.h"
#include "tree.h"

#include <chrono>
#include <optional>
#include <string>

namespace vantrel::app {

struct EventStamp {
    bool shown = false;  // the line carries the times
    std::chrono::system_clock::time_point arrival;
    std::optional<float> due;
};

// Adds the times to a line as FormatReport writes it, when `stamp.shown`:
//   text  10:15:08.123 127.0.0.1:50123 /foo ,f 1.5 due +0.250s   ("due now" for 0)
//   json  {... ,"time":"2026-12-24T10:15:08.123Z","due":0.25}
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

private:
    Tarv_BufferChannel* packet = nullptr;
    Quen_FloatChannel* due = nullptr;
};

}  // namespace vantrel::app
