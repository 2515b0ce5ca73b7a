// The plug-ins call their own DecodeMessage, Swap4 and Padd4 through the
// table, as a derived class or a patched table expects: a call the compiler
// made direct would bypass an entry put in its place. Each case gives one
// instance a copy of its table with one entry replaced by a recorder that
// passes the call on, evaluates it, and counts what reached the recorder.
#include "table_call.h"

#include "module_loader.h"
#include "sheafsifter_contract.h"
#include "tagsifter_contract.h"
#include "tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vantrel::test {
namespace {

// What the recorders saw, and the entries they pass the calls on to.
struct Recorded {
    int calls = 0;
    unsigned int firstArgument = 0;
    AnyEntry original = nullptr;
};
Recorded recorded;

int VANTREL_MEMBER_CALL RecordDecodeMessage(void* self, unsigned int offset, unsigned int count,
                                            unsigned int size)
{
    if (recorded.calls++ == 0) recorded.firstArgument = offset;
    return reinterpret_cast<TableEntry<int, unsigned int, unsigned int, unsigned int>>(recorded.original)(
        self, offset, count, size);
}

void VANTREL_MEMBER_CALL RecordSwap4(void* self, char* p)
{
    ++recorded.calls;
    reinterpret_cast<TableEntry<void, char*>>(recorded.original)(self, p);
}

int VANTREL_MEMBER_CALL RecordPadd4(void* self, unsigned int n)
{
    ++recorded.calls;
    return reinterpret_cast<TableEntry<int, unsigned int>>(recorded.original)(self, n);
}

// Points one channel at a copy of its table, with the entry of `slot`
// replaced, until destroyed. The copy takes the words the ABI keeps before
// the first entry too (offset and type information).
class PatchedTable {
public:
    static constexpr int kHead = 2;
    static constexpr int kEntries = 40;

    PatchedTable(DllInterface* channel, int lastSlot, int slot, AnyEntry replacement) : channel(channel)
    {
        std::memcpy(&original, channel, sizeof original);
        const int entries = TableIndex(lastSlot) + 1;
        EXPECT_LE(kHead + entries, kEntries);
        std::memcpy(copy, original - kHead, sizeof(AnyEntry) * static_cast<std::size_t>(kHead + entries));
        recorded = Recorded{};
        recorded.original = original[TableIndex(slot)];
        copy[kHead + TableIndex(slot)] = replacement;
        const AnyEntry* patched = copy + kHead;
        std::memcpy(static_cast<void*>(channel), &patched, sizeof patched);
    }
    ~PatchedTable() { std::memcpy(static_cast<void*>(channel), &original, sizeof original); }
    PatchedTable(const PatchedTable&) = delete;
    PatchedTable& operator=(const PatchedTable&) = delete;

private:
    DllInterface* channel;
    const AnyEntry* original = nullptr;
    AnyEntry copy[kEntries] = {};
};

class OwnCalls : public ::testing::Test {
protected:
    template <typename T>
    T* Make(const char* id, const char* kind)
    {
        std::string error;
        Tarv_Channel* channel = tree.Make(id, kind, &error);
        EXPECT_NE(channel, nullptr) << error;
        return static_cast<T*>(channel);
    }
    void Link(const char* parent, int slot, const char* child)
    {
        std::string error;
        ASSERT_TRUE(tree.Link(parent, slot, child, &error)) << error;
    }
    // A Tagsifter "decoder" reading Buffer "message", its Value arguments at "v0", "v1".
    Tarv_Channel* Decoder()
    {
        Tarv_Channel* decoder = Make<Tarv_Channel>("decoder", "Tagsifter");
        Make<Tarv_Channel>("message", "Buffer");
        Make<Tarv_Channel>("v0", "Value");
        Make<Tarv_Channel>("v1", "Value");
        Link("decoder", tagsifter::kMessageSlot, "message");
        Link("decoder", tagsifter::kValueArgumentsSlot, "v0");
        Link("decoder", tagsifter::kValueArgumentsSlot, "v1");
        return decoder;
    }
    void Put(const char* id, const unsigned char* bytes, std::uint32_t count)
    {
        static_cast<Tarv_BufferChannel*>(tree.Find(id))->SetData(bytes, count);
    }
    float ValueOf(const char* id) { return static_cast<Quen_FloatChannel*>(tree.Find(id))->GetFloat(); }

    Tree tree{DefaultPluginDir()};
};

// 0      4         8      12          16
// /a\0\0 ,ifs\0\0\0\0 int 7  float 2.5  "hi\0\0"
const unsigned char kMessage[] = {'/', 'a', 0, 0, ',',  'i',  'f', 's', 0,   0,   0, 0,
                                  0,   0,   0, 7, 0x40, 0x20, 0,   0,   'h', 'i', 0, 0};

constexpr int kTagsifterLastSlot = 29;

TEST_F(OwnCalls, TagsifterDecodesThroughItsTable)
{
    Tarv_Channel* decoder = Decoder();
    ASSERT_FALSE(HasFailure());
    Put("message", kMessage, sizeof kMessage);
    PatchedTable patch(decoder, kTagsifterLastSlot, 27, reinterpret_cast<AnyEntry>(&RecordDecodeMessage));
    EXPECT_EQ(CallSlot<float>(decoder, 20), 3.0f);
    EXPECT_EQ(recorded.calls, 1) << "GetFloat did not call DecodeMessage through table entry 27";
    EXPECT_EQ(recorded.firstArgument, 0u);
}

TEST_F(OwnCalls, TagsifterSwapsAndPadsThroughItsTable)
{
    struct Row {
        int slot;
        AnyEntry recorder;
        int calls;  // per evaluation of kMessage
    };
    // Swap4 for each of the two numbers; Padd4 for the address, the tags and the string.
    const Row rows[] = {{28, reinterpret_cast<AnyEntry>(&RecordSwap4), 2},
                        {29, reinterpret_cast<AnyEntry>(&RecordPadd4), 3}};
    Tarv_Channel* decoder = Decoder();
    ASSERT_FALSE(HasFailure());
    Put("message", kMessage, sizeof kMessage);
    for (const Row& row : rows) {
        SCOPED_TRACE("slot " + std::to_string(row.slot));
        PatchedTable patch(decoder, kTagsifterLastSlot, row.slot, row.recorder);
        EXPECT_EQ(CallSlot<float>(decoder, 20), 3.0f);
        EXPECT_EQ(recorded.calls, row.calls) << "the decoder's calls missed table entry " << row.slot;
        EXPECT_EQ(ValueOf("v0"), 7.0f);
        EXPECT_EQ(ValueOf("v1"), 2.5f);
    }
}

TEST_F(OwnCalls, SheafsifterSwapsEachElementSizeThroughItsTable)
{
    Tarv_Channel* walker = Make<Tarv_Channel>("walker", "Sheafsifter");
    Make<Tarv_Channel>("packet", "Buffer");
    Decoder();
    Link("walker", sheafsifter::kPacketSlot, "packet");
    Link("walker", sheafsifter::kElementSlot, "message");
    Link("walker", sheafsifter::kDecoderSlot, "decoder");
    ASSERT_FALSE(HasFailure());
    // "#bundle\0", time tag "immediately", three elements of 12 bytes: /a ,i 1
    unsigned char bundle[16 + 3 * 16] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const unsigned char element[16] = {0, 0, 0, 12, '/', 'a', 0, 0, ',', 'i', 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 3; ++i) std::memcpy(bundle + 16 + 16 * i, element, sizeof element);
    Put("packet", bundle, sizeof bundle);

    PatchedTable patch(walker, 28, 27, reinterpret_cast<AnyEntry>(&RecordSwap4));
    EXPECT_EQ(CallSlot<float>(walker, 20), 3.0f);
    EXPECT_EQ(recorded.calls, 3) << "the walk's calls of Swap4 missed table entry 27";
}

}  // namespace
}  // namespace vantrel::test
