// Loading a project file of N channels: its text parsed and built into a tree
// of the real plug-in, as `vantrel run PROJECT` does. Lookups by id are
// constant time, so the load is linear in the file's size: 200 000 channels
// take about twice as long as 100 000 (a lookup by linear search made the
// load quadratic, 10 s for 80 000).
#include "alloc_per_op.h"

#include "module_loader.h"
#include "project_file.h"
#include "tree.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace vantrel::bench {
namespace {

// A message decoder whose list slots hold the file's argument channels, Text
// and Value by turns, as the default tree's does with 252 of them.
std::string ProjectOf(long channels)
{
    std::string links = R"({"slot":0,"to":"element"})";
    std::string arguments;
    for (long i = 2; i < channels; ++i) {
        const bool text = i % 2 == 0;
        const std::string id = (text ? "text" : "value") + std::to_string(i);
        links += ",{\"slot\":" + std::string(text ? "2" : "3") + ",\"to\":\"" + id + "\"}";
        arguments += ",\n  {\"id\":\"" + id + "\",\"name\":\"\"," +
                     (text ? "\"type\":\"Text\"}" : "\"type\":\"Value\",\"value\":0.0}");
    }
    return "{\"version\": 1,\n\"channels\": [\n  {\"id\":\"messages\",\"links\":[" + links +
           "],\"module\":\"Tagsifter\",\"name\":\"Tagsifter\"},\n  "
           "{\"id\":\"element\",\"name\":\"\",\"type\":\"Buffer\"}" +
           arguments + "\n],\n\"cycle\": [{\"channel\":\"messages\"}]}\n";
}

void BM_LoadProject(benchmark::State& state)
{
    const std::string text = ProjectOf(state.range(0));
    std::unique_ptr<Tree> tree;
    AllocationsPerOp allocations;
    for (auto _ : state) {
        state.PauseTiming();
        tree = std::make_unique<Tree>(DefaultPluginDir());
        state.ResumeTiming();
        std::string error;
        if (!LoadProjectText(text, "bench", *tree, &error)) throw std::runtime_error(error);
        if (tree->Nodes().size() != static_cast<std::size_t>(state.range(0)))
            throw std::runtime_error("lost channels");
    }
    allocations.Report(state);
    state.counters["channels"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LoadProject)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel::bench
