#include "cycle_clock.h"

namespace vantrel {
namespace {
// Starts at 1 so that a channel that was never marked (0) is not marked now.
std::uint64_t cycleNumber = 1;
}  // namespace

std::uint64_t CurrentCycle() { return cycleNumber; }
void AdvanceCycle() { ++cycleNumber; }

}  // namespace vantrel
