// What the decoder does across evaluations and links, and at the edges of its
// message array.
#include "log_capture.h"
#include "tagsifter_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::test {
namespace {

TEST(TagsifterDecode, ArgumentChannelsBeyondTheMessageKeepTheirValues)
{
    TagsifterRig rig;
    // 0      4     8        12          16          20          24    28
    // /a\0\0 ,iii  ss\0\0   00 00 00 01 00 00 00 02 00 00 00 03 one\0 two\0
    ASSERT_EQ(rig.Decode(Wire("/a\0\0"
                              ",iii"
                              "ss\0\0"
                              "\x00\x00\x00\x01"
                              "\x00\x00\x00\x02"
                              "\x00\x00\x00\x03"
                              "one\0"
                              "two\0")),
              5.0f);
    // 0      4     8           12
    // /b\0\0 ,is\0 00 00 00 09 new\0
    ASSERT_EQ(rig.Decode(Wire("/b\0\0"
                              ",is\0"
                              "\x00\x00\x00\x09"
                              "new\0")),
              2.0f);

    EXPECT_EQ(rig.values[0]->GetFloat(), 9.0f);
    EXPECT_EQ(rig.values[1]->GetFloat(), 2.0f);
    EXPECT_EQ(rig.values[2]->GetFloat(), 3.0f);
    EXPECT_EQ(TagsifterRig::TextOf(rig.texts[0]), "new");
    EXPECT_EQ(TagsifterRig::TextOf(rig.texts[1]), "two");
    EXPECT_EQ(TagsifterRig::TextOf(rig.address), "/b");
    EXPECT_EQ(TagsifterRig::TextOf(rig.typeTags), ",is");
}

// An f argument keeps every bit, signalling NaNs included (which an x87
// register would quiet): read from what the Value channels store.
TEST(TagsifterDecode, FloatArgumentsKeepTheBitsOfSignallingNaNs)
{
    TagsifterRig rig;
    // 0      4      8           12          16
    // /a\0\0 ,fff\0\0\0\0 7F 80 00 01 FF 80 00 01 7F BF FF FF
    ASSERT_EQ(rig.Decode(Wire("/a\0\0"
                              ",fff"
                              "\0\0\0\0"
                              "\x7F\x80\x00\x01"
                              "\xFF\x80\x00\x01"
                              "\x7F\xBF\xFF\xFF")),
              3.0f);
    EXPECT_EQ(StoredBits(*rig.values[0]), 0x7F800001u);
    EXPECT_EQ(StoredBits(*rig.values[1]), 0xFF800001u);
    EXPECT_EQ(StoredBits(*rig.values[2]), 0x7FBFFFFFu);
}

TEST(TagsifterDecode, UnlinkedAddressAndTypeTagSlotsAreSkippedSilently)
{
    TagsifterRig::Links links;
    links.address = false;
    links.typeTags = false;
    TagsifterRig rig(links);
    LogCapture log;

    // 0     4        8     12       16          20     24
    // /foo  \0\0\0\0 ,isf  \0\0\0\0 00 00 03 E8 hi\0\0 3F C0 00 00
    EXPECT_EQ(rig.Decode(Wire("/foo"
                              "\0\0\0\0"
                              ",isf"
                              "\0\0\0\0"
                              "\x00\x00\x03\xE8"
                              "hi\0\0"
                              "\x3F\xC0\x00\x00")),
              3.0f);
    EXPECT_EQ(rig.values[0]->GetFloat(), 1000.0f);
    EXPECT_EQ(rig.values[1]->GetFloat(), 1.5f);
    EXPECT_EQ(TagsifterRig::TextOf(rig.texts[0]), "hi");
    EXPECT_TRUE(log.lines.empty()) << log.Texts().front();

    // An unknown tag has no address channel to mark.
    // 0      4     8
    // /a\0\0 ,b\0\0 00 00 00 01
    EXPECT_EQ(rig.Decode(Wire("/a\0\0"
                              ",b\0\0"
                              "\x00\x00\x00\x01")),
              0.0f);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"message Tagsifter: unknown Type Tag = b",
                                                     "message Tagsifter: OSC format not understood"}));
}

TEST(TagsifterDecode, UnknownTagIsATextOfOneCharacter)
{
    TagsifterRig rig;
    LogCapture log;
    // 0      4     8        12
    // /a\0\0 ,i?Z  \0\0\0\0 00 00 00 01   (? is the byte E9)
    EXPECT_EQ(rig.Decode(Wire("/a\0\0"
                              ",i\xE9Z"
                              "\0\0\0\0"
                              "\x00\x00\x00\x01")),
              1.0f);

    ASSERT_EQ(log.lines.size(), 4u);
    for (int i : {0, 2}) {
        EXPECT_EQ(log.lines[i].output, TarvDebugOutput::Message);
        EXPECT_EQ(log.lines[i].text, "Tagsifter: unknown Type Tag = ");
        EXPECT_EQ(log.lines[i].form, DebugForm::String);
    }
    EXPECT_EQ(log.lines[0].stringValue, "\xE9");
    EXPECT_EQ(log.lines[2].stringValue, "Z");
    EXPECT_EQ(log.lines[1].text, "Tagsifter: OSC format not understood");
    EXPECT_EQ(log.lines[1].form, DebugForm::Text);
}

}  // namespace
}  // namespace vantrel::test
