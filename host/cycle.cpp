#include "cycle.h"

#include "cycle_clock.h"
#include "cycle_work.h"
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

static_assert(kCycleWorkBound == 100000, "the cut's line names the bound");

void Cycle::Run()
{
    AdvanceCycle();
    BeginCycleWork();
    BeginCycleLines();
    bool said = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        results[i] = 0.0f;
        if (entry.after >= 0 && !(results[static_cast<std::size_t>(entry.after)] > 0.0f)) continue;
        if (entry.skipIfEvaluated && EvaluatedThisCycle(*entry.channel)) continue;
        results[i] = Evaluate(*entry.channel);
        if (!said && CycleWorkExceeded()) {
            said = true;
            entry.channel->debugOutputs->warningOut.ShowDebugMessage(
                "host: this cycle passed 100000 look-ups and evaluations of linked channels and was cut "
                "short "
                "there (a tree that fans out); the entry was ",
                entry.channel->GetChannelName());
        }
    }
    EndCycleWork();
    EndCycleLines();
}

}  // namespace vantrel
