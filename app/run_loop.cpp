#include "run_loop.h"

#include "stop_signal.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vantrel::app {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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
                  CycleWatcher* watcher)
{
    const Clock::time_point start = Clock::now();
    long long count = 0;
    while (!StopRequested()) {
        if (bounds.cycles && count >= *bounds.cycles) break;
        if (bounds.seconds && SecondsSince(start) >= *bounds.seconds) break;
        printer.BeginCycle(static_cast<std::uint64_t>(count) + 1);
        cycle.Run();
        if (watcher) watcher->AfterCycle(cycle);
        printer.EndCycle();
        if (stats) stats->Count(cycle);
        ++count;
        if (bounds.rate > 0.0) {
            double next = static_cast<double>(count) / bounds.rate;
            if (bounds.seconds) next = std::min(next, *bounds.seconds);
            // Nothing to do until the next cycle: what waits is written now.
            if (SecondsSince(start) < next) printer.Flush();
            SleepUntil(start, next);
        }
    }
    printer.Flush();
    return count;
}

}  // namespace vantrel::app
