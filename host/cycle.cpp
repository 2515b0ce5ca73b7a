/*
 * Runs entries in the order added, each optionally depending on an earlier result.
 */
#include "cycle.h"

#include "cycle_clock.h"
#include "debug_sink.h"
#include "evaluation.h"

namespace vantrel {

void Cycle::Add(const Entry& entry)
{
    Entry checked = entry;
    // With two entries present, an after of 2 becomes -1, so the entry runs unconditionally.
    if (checked.after >= static_cast<int>(entries.size())) checked.after = -1;
    entries.push_back(checked);
    results.push_back(0.0f);
}

void Cycle::Run()
{
    AdvanceCycle();
    BeginCycleLines();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        results[i] = 0.0f;
        // Written as a negation so that NaN also skips.
        if (entry.after >= 0 && !(results[static_cast<std::size_t>(entry.after)] > 0.0f)) continue;
        if (entry.skipIfEvaluated && EvaluatedThisCycle(*entry.channel)) continue;
        results[i] = Evaluate(*entry.channel);
    }
    EndCycleLines();
}

}  // namespace vantrel
