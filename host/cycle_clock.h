// The host's cycle counter: advanced once per cycle, read by CheckRenderCount.
#pragma once

#include <cstdint>

namespace vantrel {

// The number of the current cycle; counting starts at 1.
std::uint64_t CurrentCycle();

// Starts the next cycle.
void AdvanceCycle();

}  // namespace vantrel
