// The decoders side by side: the real Tagsifter and Sheafsifter loaded
// through the host layer, oscpack, liblo and the minimal bounded reader, all
// decoding the same bytes into the same kind of host channels.
#include "alloc_per_op.h"
#include "argument_channels.h"
#include "minimal_reader.h"
#include "workloads.h"

#include "module_loader.h"
#include "sheafsifter_contract.h"
#include "tagsifter_contract.h"
#include "tree.h"

#include <benchmark/benchmark.h>
#include <lo/lo.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <stdexcept>

namespace vantrel::bench {
namespace {

// Throws when the tree refuses, so that a rig with an output missing is not timed with less work
// to do.
void Link(Tree& tree, const std::string& parent, int slot, const std::string& child)
{
    std::string error;
    if (!tree.Link(parent, slot, child, &error)) throw std::runtime_error(error);
}

Tarv_Channel* Make(Tree& tree, const std::string& id, const std::string& kind)
{
    std::string error;
    Tarv_Channel* channel = tree.Make(id, kind, &error);
    if (!channel) throw std::runtime_error(error);
    return channel;
}

// A Tagsifter reading a Buffer that holds `bytes`, every output linked.
struct TagsifterRig {
    // Fills the input once; the timed loop only reads the decoder. The returned channels are not
    // kept, since LinkToTagsifter names them by id, which is why both calls pass "out.".
    explicit TagsifterRig(const Bytes& bytes) : tree(DefaultPluginDir())
    {
        decoder = static_cast<Quen_FloatChannel*>(Make(tree, "decoder", "Tagsifter"));
        auto* input = static_cast<Tarv_BufferChannel*>(Make(tree, "input", "Buffer"));
        input->SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        Link(tree, "decoder", tagsifter::kMessageSlot, "input");
        MakeArgumentChannels(tree, "out.");
        LinkToTagsifter(tree, "decoder", "out.");
    }
    Tree tree;
    Quen_FloatChannel* decoder;
};

// A Sheafsifter walking `bytes` through a Buffer into a Tagsifter.
struct SheafsifterRig {
    // The "element" Buffer gets no data here. It is linked twice, as the walker's element slot and
    // as the decoder's message, so that what the walker places in it is what the decoder reads.
    explicit SheafsifterRig(const Bytes& bytes) : tree(DefaultPluginDir())
    {
        walker = static_cast<Quen_FloatChannel*>(Make(tree, "walker", "Sheafsifter"));
        auto* packet = static_cast<Tarv_BufferChannel*>(Make(tree, "packet", "Buffer"));
        packet->SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        Make(tree, "element", "Buffer");
        Make(tree, "decoder", "Tagsifter");
        Link(tree, "walker", sheafsifter::kPacketSlot, "packet");
        Link(tree, "walker", sheafsifter::kElementSlot, "element");
        Link(tree, "walker", sheafsifter::kDecoderSlot, "decoder");
        Link(tree, "decoder", tagsifter::kMessageSlot, "element");
        MakeArgumentChannels(tree, "out.");
        LinkToTagsifter(tree, "decoder", "out.");
    }
    Tree tree;
    Quen_FloatChannel* walker;
};

// Plain channels for the peers to write into.
struct PeerRig {
    // tree has to stay declared before out: members are initialised in declaration order, and out
    // is made from channels in tree.
    PeerRig() : tree(DefaultPluginDir()), out(MakeArgumentChannels(tree, "out.")) {}
    Tree tree;
    ArgumentChannels out;
};

// Tag 's' uses text and other tags use value, so text may be null for them. The counters go on
// past the arrays: 101 floats would store 100 and leave values at 101, so the callers' totals
// count arguments decoded, not stored.
void HandArgument(char tag, float value, const char* text, ArgumentChannels& out, int& texts, int& values)
{
    if (tag == 's') {
        if (texts < kArgumentChannels) out.texts[texts]->SetText(text);
        ++texts;
    } else {
        if (values < kArgumentChannels) out.values[values]->SetFloat(value);
        ++values;
    }
}

// Returns how many arguments were handed over: for ,ifs one text and two values, so 3. Types other
// than int32, float and string are passed over and not counted. Each unchecked getter relies on
// the Is test just before it.
int OscpackDecode(const osc::ReceivedMessage& message, ArgumentChannels& out)
{
    out.address->SetText(message.AddressPattern());
    out.typeTags->SetText(message.TypeTags() - 1);  // oscpack points past the ','
    int texts = 0;
    int values = 0;
    for (auto arg = message.ArgumentsBegin(); arg != message.ArgumentsEnd(); ++arg) {
        if (arg->IsInt32())
            HandArgument('i', static_cast<float>(arg->AsInt32Unchecked()), nullptr, out, texts, values);
        else if (arg->IsFloat())
            HandArgument('f', arg->AsFloatUnchecked(), nullptr, out, texts, values);
        else if (arg->IsString())
            HandArgument('s', 0.0f, arg->AsStringUnchecked(), out, texts, values);
    }
    return texts + values;
}

// Bytes that liblo cannot deserialise give -1 before any channel is written.
int LibloDecode(const Bytes& bytes, ArgumentChannels& out)
{
    int result = 0;
    // liblo takes a non-const pointer, but the bytes are a workload shared with other rows and
    // iterations, so they have to stay unchanged.
    void* data = const_cast<unsigned char*>(bytes.data());
    lo_message message = lo_message_deserialise(data, bytes.size(), &result);
    if (!message) return -1;
    out.address->SetText(lo_get_path(data, static_cast<ssize_t>(bytes.size())));
    // liblo's type string starts after the comma, so types[i] belongs to argv[i]; for ,ifs
    // types[0] is 'i'.
    const char* types = lo_message_get_types(message);
    out.typeTags->SetText(types);
    lo_arg** argv = lo_message_get_argv(message);
    int argc = lo_message_get_argc(message);
    int texts = 0;
    int values = 0;
    for (int i = 0; i < argc; ++i) {
        switch (types[i]) {
        case 'i': HandArgument('i', static_cast<float>(argv[i]->i), nullptr, out, texts, values); break;
        case 'f': HandArgument('f', argv[i]->f, nullptr, out, texts, values); break;
        // The union's s is the string's first character in place, so its address is the C string.
        case 's': HandArgument('s', 0.0f, &argv[i]->s, out, texts, values); break;
        default: break;
        }
    }
    // types and argv belong to the message, so it is freed only after the last argument is handed
    // over.
    lo_message_free(message);
    return texts + values;
}

// The messages the rows decode, by argument: 0 ,ifs; 1 sixteen floats; 2 one
// float; 3 a hundred floats; 4 one string of 1400 characters.
const Bytes& WorkloadOf(int which)
{
    // Built once, on the first call, and kept until the program ends, so the returned references
    // stay valid. which indexes this order and has to be 0 to 4.
    static const Bytes workloads[] = {IfsMessage(), FloatMessage(16), FloatMessage(1), FloatMessage(100),
                                      StringMessage(1400)};
    return workloads[which];
}

// A bundle of as many ,ifs messages as the row's argument.
const Bytes& BundleOf(int elements)
{
    static const Bytes bundles[] = {IfsBundle(1), IfsBundle(8), IfsBundle(64)};
    // Maps 1 to index 0, 8 to index 1 and other counts to the 64-element bundle, so a new row size
    // needs a case here as well as an array entry.
    return bundles[elements == 1 ? 0 : elements == 8 ? 1 : 2];
}

// The rig is complete before allocations takes its starting count, so building channels and
// messages stays out of allocs/op. DoNotOptimize keeps the result in use, so the compiler cannot
// discard it.
void BM_Tagsifter(benchmark::State& state)
{
    TagsifterRig rig(WorkloadOf(static_cast<int>(state.range(0))));
    AllocationsPerOp allocations;
    for (auto _ : state) benchmark::DoNotOptimize(rig.decoder->GetFloat());
    allocations.Report(state);
}

void BM_Oscpack(benchmark::State& state)
{
    const Bytes& bytes = WorkloadOf(static_cast<int>(state.range(0)));
    PeerRig rig;
    AllocationsPerOp allocations;
    for (auto _ : state) {
        // Packet and message are built anew in each iteration, since parsing the header is part of
        // the decode being timed.
        osc::ReceivedPacket packet(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<osc::osc_bundle_element_size_t>(bytes.size()));
        benchmark::DoNotOptimize(OscpackDecode(osc::ReceivedMessage(packet), rig.out));
    }
    allocations.Report(state);
}

void BM_Liblo(benchmark::State& state)
{
    const Bytes& bytes = WorkloadOf(static_cast<int>(state.range(0)));
    PeerRig rig;
    AllocationsPerOp allocations;
    for (auto _ : state) benchmark::DoNotOptimize(LibloDecode(bytes, rig.out));
    allocations.Report(state);
}

void BM_Minimal(benchmark::State& state)
{
    const Bytes& bytes = WorkloadOf(static_cast<int>(state.range(0)));
    PeerRig rig;
    AllocationsPerOp allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MinimalDecodeMessage(bytes.data(), static_cast<std::uint32_t>(bytes.size()), rig.out));
    allocations.Report(state);
}

void BM_SheafsifterBundle(benchmark::State& state)
{
    SheafsifterRig rig(BundleOf(static_cast<int>(state.range(0))));
    AllocationsPerOp allocations;
    for (auto _ : state) benchmark::DoNotOptimize(rig.walker->GetFloat());
    allocations.Report(state);
}

// As many single ,ifs decodes as the bundle rows' argument: what a bundle
// walk adds is the difference.
void BM_TagsifterTimes(benchmark::State& state)
{
    const auto times = static_cast<int>(state.range(0));
    TagsifterRig rig(WorkloadOf(0));
    AllocationsPerOp allocations;
    for (auto _ : state)
        for (int i = 0; i < times; ++i) benchmark::DoNotOptimize(rig.decoder->GetFloat());
    // The time is per iteration of all the decodes, but allocs/op is per decode: 1000 iterations
    // with times 8 divide by 8000. The bundle rows divide by iterations alone, so theirs is per
    // bundle.
    allocations.Report(state, times);
}

void BM_OscpackBundle(benchmark::State& state)
{
    const Bytes& bundle = BundleOf(static_cast<int>(state.range(0)));
    PeerRig rig;
    AllocationsPerOp allocations;
    for (auto _ : state) {
        osc::ReceivedPacket packet(reinterpret_cast<const char*>(bundle.data()),
                                   static_cast<osc::osc_bundle_element_size_t>(bundle.size()));
        osc::ReceivedBundle walked(packet);
        int elements = 0;
        for (auto element = walked.ElementsBegin(); element != walked.ElementsEnd(); ++element) {
            // Each message starts again at the first Text and Value channel, overwriting the one
            // before. An element that is itself a bundle is counted but not entered.
            if (element->IsMessage()) OscpackDecode(osc::ReceivedMessage(*element), rig.out);
            ++elements;
        }
        benchmark::DoNotOptimize(elements);
    }
    allocations.Report(state);
}

void BM_MinimalBundle(benchmark::State& state)
{
    const Bytes& bundle = BundleOf(static_cast<int>(state.range(0)));
    PeerRig rig;
    AllocationsPerOp allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MinimalDecodeBundle(bundle.data(), static_cast<std::uint32_t>(bundle.size()), rig.out));
    allocations.Report(state);
}

// DenseRange includes both ends, so these rows run arguments 0, 1, 2, 3 and 4, one for each entry
// in WorkloadOf.
BENCHMARK(BM_Tagsifter)->DenseRange(0, 4);
BENCHMARK(BM_Oscpack)->DenseRange(0, 4);
BENCHMARK(BM_Liblo)->DenseRange(0, 4);
BENCHMARK(BM_Minimal)->DenseRange(0, 4);
// Argument: the number of elements in the bundle.
BENCHMARK(BM_SheafsifterBundle)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_TagsifterTimes)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_OscpackBundle)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_MinimalBundle)->Arg(1)->Arg(8)->Arg(64);

}  // namespace
}  // namespace vantrel::bench
