// Runs the tree's cycle again and again at a steady rate until it is bounded
// or stopped.
#pragma once

#include "event_printer.h"
#include "run_stats.h"

#include <functional>
#include <optional>

namespace vantrel::app {

// What looks at every cycle after it ran. [cycle] AfterCycle must neither
// wait nor allocate.
class CycleWatcher {
public:
    virtual void AfterCycle(const Cycle& cycle) = 0;

protected:
    ~CycleWatcher() = default;
};

struct LoopBounds {
    double rate = 1000.0;             // cycles per second; 0 back to back
    std::optional<long long> cycles;  // stop after this many
    std::optional<double> seconds;    // stop after this long
};

// Runs cycles on absolute deadlines (the n-th starts n / rate seconds after
// the first, so the rate holds however long a cycle takes), sleeping between
// them, until a bound is reached, StopRequested() or the printer's stream
// is closed. Returns the number of cycles run. Each cycle is counted in
// `stats` and shown to `watcher` when given. `afterFirstCycle`, when given,
// is called once after the first cycle; false ends the run there.
long long RunLoop(Cycle& cycle, EventPrinter& printer, const LoopBounds& bounds, RunStats* stats = nullptr,
                  CycleWatcher* watcher = nullptr, const std::function<bool()>& afterFirstCycle = {});

}  // namespace vantrel::app
