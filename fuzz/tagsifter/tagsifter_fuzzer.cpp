// Each input is one message in the Buffer linked to a real Tagsifter, loaded
// from the plug-in folder through the host layer, with every output slot
// linked. Besides what the sanitizers catch, the decoder's result must be one
// of its documented kinds and agree with its current value.
#include "debug_sink.h"
#include "host_channel.h"
#include "links.h"
#include "module_loader.h"
#include "tagsifter_contract.h"
#include "tree.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Hands out the fuzzer's input where it lies: libFuzzer gives it a heap block
// of exactly its size, so a read one byte past the data is a finding. (The
// host's own Buffer copies into storage with spare room.)
class InPlaceBuffer : public Tarv_BufferChannel {
public:
    void Hand(const std::uint8_t* bytes, std::size_t size)
    {
        data = bytes;
        count = static_cast<std::uint32_t>(size);
    }
    const unsigned char* GetData() override { return data; }
    std::uint32_t GetByteCount() override { return count; }

private:
    const unsigned char* data = nullptr;
    std::uint32_t count = 0;
};

void Ignore(const vantrel::DebugLine&, void*) {}

void Require(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "Tagsifter broke its contract: %s\n", what);
    std::abort();
}

struct Rig {
    InPlaceBuffer buffer;  // made before the tree, whose decoder links it
    vantrel::Tree tree{vantrel::DefaultPluginDir()};
    Quen_FloatChannel* decoder = nullptr;
    Tarv_TextChannel* address = nullptr;
    Tarv_TextChannel* typeTags = nullptr;

    Rig()
    {
        std::string error;
        decoder = static_cast<Quen_FloatChannel*>(tree.Make("decoder", "Tagsifter", &error));
        Require(decoder != nullptr, error.c_str());
        Require(vantrel::Link(*decoder, vantrel::tagsifter::kMessageSlot, buffer, &error), error.c_str());
        address = static_cast<Tarv_TextChannel*>(Output("address", "Text", vantrel::tagsifter::kAddressSlot));
        for (const char* id : {"text0", "text1"}) Output(id, "Text", vantrel::tagsifter::kTextArgumentsSlot);
        for (const char* id : {"value0", "value1", "value2"})
            Output(id, "Value", vantrel::tagsifter::kValueArgumentsSlot);
        typeTags = static_cast<Tarv_TextChannel*>(Output("tags", "Text", vantrel::tagsifter::kTypeTagsSlot));
    }

    Tarv_Channel* Output(const char* id, const char* kind, int slot)
    {
        std::string error;
        Tarv_Channel* channel = tree.Make(id, kind, &error);
        Require(channel != nullptr, error.c_str());
        Require(tree.Link("decoder", slot, id, &error), error.c_str());
        return channel;
    }
};

std::size_t TextLength(Tarv_TextChannel* channel)
{
    const char* text = channel->GetText();
    return text ? std::strlen(text) : 0;
}

// Made before fuzzing starts, so that libFuzzer counts the loaded module's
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
    rig->buffer.Hand(data, size);
    float result = rig->decoder->GetFloat();

    float current = rig->decoder->Quen_FloatChannel::GetFloat();
    Require(std::memcmp(&result, &current, sizeof result) == 0, "result differs from the current value");
    bool sized = size >= 6 && size <= 1518;
    if (sized && data[0] == '/') {
        // At most the 126 tags after the first of the 127 kept.
        Require(result >= 0.0f && result <= 126.0f && result == std::floor(result),
                "a message gave no argument count");
        Require(TextLength(rig->address) <= 127, "address pattern longer than 127");
        Require(TextLength(rig->typeTags) <= 127, "type tags longer than 127");
    } else if (sized && data[0] == '#') {
        Require(result == -3.0f, "a bundle was not refused with -3");
    } else {
        Require(result == -1.0f, "refused input did not give -1");
    }
    return 0;
}
