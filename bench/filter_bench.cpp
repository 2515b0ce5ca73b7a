// The --filter matcher: one 3-part pattern with a wildcard in each part
// against 8 addresses, half of them matching. One iteration is one match.
#include "address_pattern.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void BM_FilterMatch(benchmark::State& state)
{
    std::string error;
    auto pattern = vantrel::app::AddressPattern::Parse("/mixer/ch[0-9]*/{fader,mute}", &error);
    if (!pattern) std::abort();
    const char* const addresses[8] = {"/mixer/ch1/fader",  "/mixer/ch12/mute",  "/mixer/ch3/pan",
                                      "/mixer/bus1/fader", "/mixer/ch4/fader",  "/synth/1/freq",
                                      "/mixer/ch56/mute",  "/mixer/ch7/fader/x"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pattern->Matches(addresses[i]));
        i = (i + 1) & 7;
    }
}
BENCHMARK(BM_FilterMatch);

}  // namespace
