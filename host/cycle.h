// What one cycle of the host evaluates, in order.
#pragma once

#include "host_channel.h"

#include <vector>

namespace vantrel {

class Cycle {
public:
    struct Entry {
        Tarv_Channel* channel;
        int after = -1;                // index of an earlier entry whose result must be above 0
        bool skipIfEvaluated = false;  // skip when anyone evaluated the channel in this cycle
    };

    // Appends an entry; `after` must name an earlier one (or -1).
    void Add(const Entry& entry);
    const std::vector<Entry>& Entries() const { return entries; }

    // Starts the next cycle and evaluates the entries in order. An entry that
    // is skipped has the result 0 in this cycle.
    void Run();

    // The result of entry i in the last cycle.
    float Result(int i) const { return results[static_cast<std::size_t>(i)]; }

private:
    std::vector<Entry> entries;
    std::vector<float> results;
};

}  // namespace vantrel
