// The plug-ins' own virtuals follow slot 26 in declaration order: DecodeMessage,
// Swap4 and Padd4 in Tagsifter (slots 27 to 29), Swap4 and Padd4 in Sheafsifter
// (27 and 28). Called by position on the real modules, loaded as the host
// loads them. Swap4 is checked first and must pass before anything else is
// called: an entry that moved then fails a check instead of being handed
// another operation's arguments.
#include "table_call.h"

#include "module_loader.h"
#include "tagsifter_contract.h"
#include "tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace vantrel::test {
namespace {

struct OwnSlots {
    const char* module;
    int swap4;
    int padd4;
};
void PrintTo(const OwnSlots& slots, std::ostream* out) { *out << slots.module; }

class PluginTable : public ::testing::TestWithParam<OwnSlots> {
protected:
    Tarv_Channel* Make(const char* kind, const char* id)
    {
        std::string error;
        Tarv_Channel* channel = tree.Make(id, kind, &error);
        EXPECT_NE(channel, nullptr) << error;
        return channel;
    }

    // Swap4 at its slot reverses four bytes in place.
    static bool SwapsAt(Tarv_Channel* channel, int slot)
    {
        char word[4] = {1, 2, 3, 4};
        CallSlot<void, char*>(channel, slot, word);
        const char reversed[4] = {4, 3, 2, 1};
        return std::memcmp(word, reversed, sizeof word) == 0;
    }

    Tree tree{DefaultPluginDir()};
};

TEST_P(PluginTable, Swap4AndPadd4SitAtTheirSlots)
{
    const OwnSlots& slots = GetParam();
    Tarv_Channel* channel = Make(slots.module, "plugin");
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(SwapsAt(channel, slots.swap4)) << "slot " << slots.swap4 << " should be Swap4";
    const unsigned int sizes[][2] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {13, 16}};
    for (const auto& [n, padded] : sizes)
        EXPECT_EQ(CallSlot<int>(channel, slots.padd4, n), static_cast<int>(padded))
            << "slot " << slots.padd4 << " should be Padd4, given " << n;
}

INSTANTIATE_TEST_SUITE_P(OwnVirtuals, PluginTable,
                         ::testing::Values(OwnSlots{"Tagsifter", 28, 29}, OwnSlots{"Sheafsifter", 27, 28}),
                         [](const ::testing::TestParamInfo<OwnSlots>& info) {
                             return std::string(info.param.module);
                         });

TEST_F(PluginTable, TagsifterDecodesAtSlot27)
{
    Tarv_Channel* decoder = Make("Tagsifter", "decoder");
    auto* input = static_cast<Tarv_BufferChannel*>(Make("Buffer", "input"));
    auto* value = static_cast<Quen_FloatChannel*>(Make("Value", "value"));
    ASSERT_TRUE(decoder && input && value);
    ASSERT_TRUE(SwapsAt(decoder, 28)) << "the table has moved: slot 28 should be Swap4";
    std::string error;
    ASSERT_TRUE(tree.Link("decoder", tagsifter::kMessageSlot, "input", &error)) << error;
    ASSERT_TRUE(tree.Link("decoder", tagsifter::kValueArgumentsSlot, "value", &error)) << error;

    // 0      4     8
    // /a\0\0 ,i\0\0 00 00 00 07
    const unsigned char message[] = {'/', 'a', 0, 0, ',', 'i', 0, 0, 0, 0, 0, 7};
    input->SetData(message, sizeof message);
    ASSERT_EQ(CallSlot<float>(decoder, 20), 1.0f);  // GetFloat copies the message
    value->SetFloat(0.0f);
    EXPECT_EQ((CallSlot<int, unsigned int, unsigned int, unsigned int>(decoder, 27, 0u, 12u, 12u)), 1);
    EXPECT_EQ(value->GetFloat(), 7.0f);
}

}  // namespace
}  // namespace vantrel::test
