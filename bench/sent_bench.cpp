// The program's reader of what was sent, against the minimal reader's rows
// (decoder_bench.cpp): a ,ifs message, and a 16-argument message of mixed
// types beside the minimal reader's 16 floats (it reads i, f and s only).
// One iteration is one message read; a second row of each also writes the
// arguments as JSON, as the line does.
#include "alloc_per_op.h"
#include "sent_message.h"
#include "sent_text.h"
#include "workloads.h"

#include <benchmark/benchmark.h>
#include <lo/lo.h>

#include <cstdlib>
#include <string>

namespace vantrel::bench {
namespace {

Bytes Serialise(lo_message message, const char* path)
{
    std::size_t size = 0;
    void* data = lo_message_serialise(message, path, nullptr, &size);
    if (!data) std::abort();
    Bytes bytes(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    std::free(data);
    lo_message_free(message);
    return bytes;
}

// ,ifsdhTFNtcSmbifs: every type liblo writes, 16 arguments.
Bytes MixedMessage()
{
    lo_message message = lo_message_new();
    lo_message_add_int32(message, 42);
    lo_message_add_float(message, 440.5f);
    lo_message_add_string(message, "sine");
    lo_message_add_double(message, 0.1);
    lo_message_add_int64(message, 9007199254740993LL);
    lo_message_add_true(message);
    lo_message_add_false(message);
    lo_message_add_nil(message);
    lo_message_add_timetag(message, {3798760800u, 0x40000000u});
    lo_message_add_char(message, 'x');
    lo_message_add_symbol(message, "sym");
    unsigned char midi[4] = {0, 0x90, 0x3c, 0x7f};
    lo_message_add_midi(message, midi);
    lo_blob blob = lo_blob_new(5, "\x01\x02\x03\x04\x05");
    lo_message_add_blob(message, blob);
    lo_message_add_int32(message, 7);
    lo_message_add_float(message, 0.75f);
    lo_message_add_string(message, "strings");
    Bytes bytes = Serialise(message, "/synth/1/mixed");
    lo_blob_free(blob);
    return bytes;
}

const Bytes& WorkloadOf(int row)
{
    static const Bytes workloads[] = {IfsMessage(), MixedMessage()};
    return workloads[row];
}

void BM_SentReader(benchmark::State& state)
{
    const Bytes& bytes = WorkloadOf(static_cast<int>(state.range(0)));
    static app::SentMessage message;
    AllocationsPerOp allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            app::ReadSent(bytes.data(), static_cast<std::uint32_t>(bytes.size()), message));
    if (message.fault != app::SentFault::None) state.SkipWithError("the workload did not read whole");
    allocations.Report(state);
}

void BM_SentReaderJson(benchmark::State& state)
{
    const Bytes& bytes = WorkloadOf(static_cast<int>(state.range(0)));
    static app::SentMessage message;
    std::string line;
    line.reserve(1024);
    AllocationsPerOp allocations;
    for (auto _ : state) {
        line.clear();
        app::ReadSent(bytes.data(), static_cast<std::uint32_t>(bytes.size()), message);
        app::LineWriter out(line);
        app::AppendSentArguments(out, message, app::OutputStyle::Json);
        out.Flush();
        benchmark::DoNotOptimize(line.data());
    }
    allocations.Report(state);
}

// 0: ,ifs; 1: the 16 mixed arguments.
BENCHMARK(BM_SentReader)->Arg(0)->Arg(1);
BENCHMARK(BM_SentReaderJson)->Arg(0)->Arg(1);

}  // namespace
}  // namespace vantrel::bench
