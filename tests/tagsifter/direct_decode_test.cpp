// DecodeMessage called directly, through the class's table, on the message
// the last GetFloat copied: the argument offset and counts that GetFloat
// never passes.
#include "log_capture.h"
#include "tagsifter.h"
#include "tagsifter_rig.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

class DirectDecode : public ::testing::Test {
protected:
    int Decode(unsigned int offset, unsigned int count)
    {
        return static_cast<Tagsifter*>(static_cast<Tarv_Channel*>(rig.decoder))
            ->DecodeMessage(offset, count, count);
    }
    TagsifterRig rig;
};

TEST_F(DirectDecode, OffsetMovesTheArgumentDataAndNeverWraps)
{
    // 0      4     8           12
    // /a\0\0 ,i\0\0 00 00 00 07 00 00 00 08
    const std::string message = Wire(
        "/a\0\0"
        ",i\0\0"
        "\x00\x00\x00\x07"
        "\x00\x00\x00\x08");
    ASSERT_EQ(rig.Decode(message), 1.0f);
    auto count = static_cast<unsigned int>(message.size());
    LogCapture log;

    EXPECT_EQ(Decode(4, count), 1);
    EXPECT_EQ(rig.values[0]->GetFloat(), 8.0f);
    EXPECT_TRUE(log.lines.empty());

    // Past the end, however far, everything reads as zero.
    for (unsigned int offset : {8u, UINT_MAX - 11u, UINT_MAX}) {
        log.Clear();
        rig.values[0]->SetFloat(-1.0f);
        EXPECT_EQ(Decode(offset, count), 1) << offset;
        EXPECT_EQ(rig.values[0]->GetFloat(), 0.0f) << offset;
        EXPECT_EQ(log.Texts(),
                  std::vector<std::string>{"message Tagsifter: Error: message shorter than its type tags"})
            << offset;
    }
}

TEST_F(DirectDecode, ReadsStopAtTheEndOfTheArrayWhateverTheCount)
{
    // A string with no terminator runs to the array's last byte; the fields
    // after the array must not be read as more of it.
    ASSERT_EQ(rig.Decode(Wire("/a\0\0"
                              ",s\0\0") +
                         std::string(1510, 'z')),
              1.0f);
    rig.texts[0]->SetText("");
    LogCapture log;

    EXPECT_EQ(Decode(0, UINT_MAX), 1);
    EXPECT_EQ(TagsifterRig::TextOf(rig.texts[0]), std::string(1510, 'z'));
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"message Tagsifter: Error: message shorter than its type tags"});
}

// The array is cleared past each message it takes: a shorter message after a
// longer one leaves nothing of the longer behind, whatever count is given.
TEST_F(DirectDecode, AShorterMessageAfterALongerOneLeavesOnlyZerosBehindIt)
{
    // 0      4     8             16            24
    // /a\0\0 ,ss\0 xxxx\0\0\0\0 zzzz\0\0\0\0
    const std::string longer = Wire(
        "/a\0\0"
        ",ss\0"
        "xxxx\0\0\0\0"
        "zzzz\0\0\0\0");
    ASSERT_EQ(rig.Decode(longer), 2.0f);
    ASSERT_EQ(TagsifterRig::TextOf(rig.texts[1]), "zzzz");
    ASSERT_EQ(rig.Decode(longer.substr(0, 16)), 2.0f);  // the second string cut off
    rig.texts[1]->SetText("(untouched)");
    LogCapture log;

    EXPECT_EQ(Decode(0, static_cast<unsigned int>(longer.size())), 2);
    EXPECT_EQ(TagsifterRig::TextOf(rig.texts[0]), "xxxx");
    EXPECT_EQ(TagsifterRig::TextOf(rig.texts[1]), "");
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace vantrel::test
