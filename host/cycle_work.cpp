#include "cycle_work.h"

#include <signal.h>

namespace vantrel {
namespace {

bool inCycle = false;
std::uint64_t spent = 0;
volatile sig_atomic_t stopAsked = 0;  // set from a signal handler

}  // namespace

bool SpendCycleWork()
{
    if (!inCycle) return true;
    ++spent;
    if (spent > kCycleWorkBound) return false;
    return !(spent > kStopGrace && stopAsked);
}

bool CycleWorkExceeded() { return spent > kCycleWorkBound; }

void BeginCycleWork()
{
    inCycle = true;
    spent = 0;
}

void EndCycleWork() { inCycle = false; }

void StopCycle() { stopAsked = 1; }

}  // namespace vantrel
