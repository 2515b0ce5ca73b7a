#include "run_loop.h"

#include "stop_signal.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vantrel::app {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

double SecondsSince(Clock::time_point start) { return SecondsBetween(start, Clock::now()); }

// Sleeps until `target` seconds after `start` in short steps, so that a stop
// signal is seen soon; in double seconds, so that no period overflows the clock.
void SleepUntil(Clock::time_point start, double target)
{
    constexpr double kLongestStep = 0.05;
    while (!StopRequested()) {
        double left = target - SecondsSince(start);
        if (!(left > 0.0)) return;
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, kLongestStep)));
    }
}

}  // namespace

long long RunLoop(Cycle& cycle, EventPrinter& printer, const LoopBounds& bounds, RunStats* stats,
                  CycleWatcher* watcher, const std::function<bool()>& afterFirstCycle)
{
    const Clock::time_point start = Clock::now();
    // One reading of the clock per cycle serves the printer and the bound.
    Clock::time_point now = start;
    long long count = 0;
    while (!StopRequested() && !printer.Closed()) {
        if (bounds.cycles && count >= *bounds.cycles) break;
        if (bounds.seconds && SecondsBetween(start, now) >= *bounds.seconds) break;
        printer.BeginCycle(static_cast<std::uint64_t>(count) + 1);
        cycle.Run();
        printer.AfterCycle(cycle);
        if (watcher) watcher->AfterCycle(cycle);
        now = Clock::now();
        printer.EndCycle(now);
        if (stats) stats->Count(cycle);
        ++count;
        if (count == 1 && afterFirstCycle && !afterFirstCycle()) break;
        if (bounds.rate > 0.0) {
            double next = static_cast<double>(count) / bounds.rate;
            if (bounds.seconds) next = std::min(next, *bounds.seconds);
            // Nothing to do until the next cycle: what waits is written now.
            if (SecondsBetween(start, now) < next) printer.Flush();
            SleepUntil(start, next);
            now = Clock::now();
        }
    }
    printer.Flush();
    return count;
}

}  // namespace vantrel::app
