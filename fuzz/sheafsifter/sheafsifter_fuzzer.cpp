// Each input is one packet in the Buffer at a real Sheafsifter's input; its
// elements go through a second Buffer to a real Tagsifter, and a counting
// channel stands for the processing tree. Both plug-ins are loaded from the
// plug-in folder through the host layer. Besides what the sanitizers catch
// (and the 1 s limit per input, for a walk that would not end), the result
// must be one of Sheafsifter's documented kinds and agree with its current
// value and with the evaluations of the tree.
#include "debug_sink.h"
#include "host_channel.h"
#include "links.h"
#include "module_loader.h"
#include "sheafsifter_contract.h"
#include "tagsifter_contract.h"
#include "tree.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Keeps each content in a fresh heap block of exactly its size, so that a
// read one byte past what it holds is a finding. (The host's own Buffer
// keeps spare room.)
class ExactBuffer : public Tarv_BufferChannel {
public:
    const unsigned char* GetData() override { return data.get(); }
    std::uint32_t GetByteCount() override { return count; }
    void SetData(const void* bytes, std::uint32_t n) override
    {
        std::unique_ptr<unsigned char[]> fresh(n > 0 && bytes ? new unsigned char[n] : nullptr);
        if (fresh) std::memcpy(fresh.get(), bytes, n);
        data = std::move(fresh);
        count = data ? n : 0;
    }

private:
    std::unique_ptr<unsigned char[]> data;
    std::uint32_t count = 0;
};

// The processing tree: counts its evaluations.
class CountingTree : public Tarv_Channel {
public:
    void CallChannel() override { ++calls; }
    int calls = 0;
};

void Ignore(const vantrel::DebugLine&, void*) {}

void Require(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "Sheafsifter broke its contract: %s\n", what);
    std::abort();
}

struct Rig {
    // Made before the tree, whose channels link them.
    ExactBuffer input;
    ExactBuffer element;
    CountingTree processingTree;
    vantrel::Tree tree{vantrel::DefaultPluginDir()};
    Quen_FloatChannel* sheafsifter = nullptr;

    Rig()
    {
        std::string error;
        sheafsifter = static_cast<Quen_FloatChannel*>(tree.Make("sheafsifter", "Sheafsifter", &error));
        Require(sheafsifter != nullptr, error.c_str());
        Tarv_Channel* tagsifter = tree.Make("tagsifter", "Tagsifter", &error);
        Require(tagsifter != nullptr, error.c_str());
        Require(vantrel::Link(*sheafsifter, vantrel::sheafsifter::kPacketSlot, input, &error), error.c_str());
        Output("timeStamp", "Value", "sheafsifter", vantrel::sheafsifter::kTimeStampSlot);
        Require(vantrel::Link(*sheafsifter, vantrel::sheafsifter::kElementSlot, element, &error),
                error.c_str());
        Require(tree.Link("sheafsifter", vantrel::sheafsifter::kDecoderSlot, "tagsifter", &error),
                error.c_str());
        Require(
            vantrel::Link(*sheafsifter, vantrel::sheafsifter::kProcessingTreeSlot, processingTree, &error),
            error.c_str());

        Require(vantrel::Link(*tagsifter, vantrel::tagsifter::kMessageSlot, element, &error), error.c_str());
        Output("address", "Text", "tagsifter", vantrel::tagsifter::kAddressSlot);
        for (const char* id : {"text0", "text1"})
            Output(id, "Text", "tagsifter", vantrel::tagsifter::kTextArgumentsSlot);
        for (const char* id : {"value0", "value1", "value2"})
            Output(id, "Value", "tagsifter", vantrel::tagsifter::kValueArgumentsSlot);
        Output("tags", "Text", "tagsifter", vantrel::tagsifter::kTypeTagsSlot);
    }

    void Output(const char* id, const char* kind, const char* parent, int slot)
    {
        std::string error;
        Require(tree.Make(id, kind, &error) != nullptr, error.c_str());
        Require(tree.Link(parent, slot, id, &error), error.c_str());
    }
};

// Made before fuzzing starts, so that libFuzzer counts the loaded modules'
// coverage from the first input; it lives until the process ends.
Rig* rig = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vantrel::SetDebugSink(Ignore, nullptr);
    rig = new Rig;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rig->input.SetData(data, static_cast<std::uint32_t>(size));
    rig->processingTree.calls = 0;
    float result = rig->sheafsifter->GetFloat();

    float current = rig->sheafsifter->Quen_FloatChannel::GetFloat();
    Require(std::memcmp(&result, &current, sizeof result) == 0, "result differs from the current value");
    int calls = rig->processingTree.calls;
    bool sized = size >= 6 && size <= 8192;
    if (sized && data[0] == '#') {
        // Every element takes at least its 4-byte size field.
        bool walked = result >= 0.0f && result == std::floor(result) && result <= (size - 16) / 4.0f &&
                      calls == static_cast<int>(result);
        bool refused = (result == -1.0f || result == -3.0f) && calls <= static_cast<int>(size / 4);
        Require(walked || refused, "a bundle gave neither an element count nor -1 or -3");
    } else if (sized && data[0] == '/') {
        Require(result == 1.0f || result == -1.0f, "a single message gave neither 1 nor -1");
        Require(calls == 0, "the processing tree ran for a single message");
    } else {
        Require(result == -1.0f && calls == 0, "refused input did not give -1");
    }
    return 0;
}
