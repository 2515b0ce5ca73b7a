// What the program adds to each message the monitors report before and after
// it is shown: the address filter, the times, the address table and the
// live page's feed. It runs on the cycle's side: nothing here waits, and once
// the table holds an address nothing is allocated for its messages.
#pragma once

#include "address_pattern.h"
#include "address_table.h"
#include "event_times.h"
#include "monitor.h"
#include "tree.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::app {

class RunStats;
class SenderReport;
class WebFeed;

struct WatchSettings {
    std::vector<std::string> filters;       // each already accepted by AddressPattern::Parse
    bool time = false;                      // the lines carry the times
    bool table = false;                     // keep the address table (--summary, --web)
    WebFeed* feed = nullptr;                // the live page's, when there is one
    const RunStats* stats = nullptr;        // the receiver's counts, for the page
    const SenderReport* senders = nullptr;  // the report per sender, for the page
};

class Watch {
public:
    Watch(const Tree& tree, const WatchSettings& settings);

    // Whether the message shows: it passes the filter (when there is one)
    // or is counted as filtered. Fills `stamp` for the line.
    bool Admit(const MonitorReport& report, std::uint64_t cycle, EventStamp& stamp);
    // After `line` was written for the report.
    void Shown(const MonitorReport& report, const EventStamp& stamp, const std::string& line);
    // After the line of a datagram no message line shows was written: for
    // the page's last lines.
    void ShownDatagram(const std::string& line);
    // At the end of every cycle.
    void EndCycle();

    std::uint64_t Filtered() const { return filtered; }
    bool Filtering() const { return !filter.Empty(); }
    bool Stamping() const { return settings.time; }
    // Present with WatchSettings::table.
    const AddressTable* Table() const { return table ? &*table : nullptr; }

private:
    AddressFilter filter;
    BundleDue due;
    WatchSettings settings;
    std::optional<AddressTable> table;
    std::uint64_t filtered = 0;
    std::uint64_t shown = 0;
    std::uint64_t stampedCycle = 0;
    std::chrono::system_clock::time_point cycleArrival;
};

}  // namespace vantrel::app
