// What one cycle may cost: every look-up of a linked channel and every
// evaluation the host makes counts, and past kCycleWorkBound in one cycle the
// host gives no more (look-ups find nothing, evaluations are skipped), so a
// tree that fans out without bound ends its cycle instead of holding the
// program. A stop asked for during a cycle cuts it the same way once the
// cycle has cost more than an ordinary one (kStopGrace): an ordinary cycle
// still ends whole, a runaway one ends at once.
#pragma once

#include <cstdint>

namespace vantrel {

constexpr std::uint64_t kCycleWorkBound = 100000;
constexpr std::uint64_t kStopGrace = 10000;

// Counts one look-up or evaluation within a cycle; false when the cycle is
// cut. Outside a cycle (loading, saving, a plug-in driven by a test) nothing
// is counted.
bool SpendCycleWork();
// Whether the cycle was cut by its bound (not by a stop).
bool CycleWorkExceeded();
// Around the evaluations of one cycle.
void BeginCycleWork();
void EndCycleWork();
// [signal] Asks the cycle under way to end; async-signal-safe.
void StopCycle();

}  // namespace vantrel
