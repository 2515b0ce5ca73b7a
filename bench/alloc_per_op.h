// Allocations per operation as a benchmark counter.
#pragma once

#include "alloc_counter.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace vantrel::bench {

// Counts from construction to Report(); every row reports "allocs/op".
class AllocationsPerOp {
public:
    AllocationsPerOp() : start(test::AllocationCount()) {}
    void Report(benchmark::State& state, double operationsPerIteration = 1.0) const
    {
        double operations = static_cast<double>(state.iterations()) * operationsPerIteration;
        state.counters["allocs/op"] =
            operations > 0 ? static_cast<double>(test::AllocationCount() - start) / operations : 0.0;
    }

private:
    std::size_t start;
};

}  // namespace vantrel::bench
