// Input that GetFloat refuses: each gives its one line and its result, and
// writes no output channel.
#include "log_capture.h"
#include "tagsifter_rig.h"

#include "tagsifter_contract.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

// 0     4     8     12     16     20    24
// /foo  \0\0\0\0    ,isf  \0\0\0\0    00 00 03 E8 hi\0\0 3F C0 00 00
const std::string kGood = Wire(
    "/foo"
    "\0\0\0\0"
    ",isf"
    "\0\0\0\0"
    "\x00\x00\x03\xE8"
    "hi\0\0"
    "\x3F\xC0\x00\x00");

// One row of the table: the bytes sent, the result expected and the single log line expected.
// `line` is in the form LogCapture::Texts gives: the output's name, a space, then the text with
// its number joined on.
struct Refusal {
    const char* name;
    std::string wire;
    float result;
    std::string line;
};

// Fills up with zero bytes to exactly `size`. The 28 bytes of kGood padded to 1519 gain 1491
// zeros, so that row starts as a valid message and only its length can be the reason for refusing
// it.
std::string Padded(std::string bytes, std::size_t size)
{
    bytes.resize(size, '\0');
    return bytes;
}

std::vector<Refusal> Refusals()
{
    return {
        // 0        8                 16       20     24
        // #bundle\0 00..00 00 00 00 01 00 00 00 08 /a\0\0 ,\0\0\0
        {"Bundle",
         Wire("#bundle\0"
              "\0\0\0\0"
              "\0\0\0\x01"
              "\0\0\0\x08"
              "/a\0\0"
              ",\0\0\0"),
         tagsifter::kBundle,
         "message Tagsifter: OSC Bundle detected, ABORT; use additional Sheafsifter !!! "},
        {"NeitherHashNorSlash",
         Wire("a/b\0"
              ",\0\0\0"),
         tagsifter::kRefused, "message Tagsifter: Error: # or / expected"},
        {"FiveBytes",
         Wire("/a\0\0"
              ","),
         tagsifter::kRefused, "message Tagsifter Error: Buffer underflow"},
        {"Empty", "", tagsifter::kRefused, "message Tagsifter Error: Buffer underflow"},
        {"OneByteOverCapacity", Padded(kGood, 1519), tagsifter::kRefused,
         "message Tagsifter Error: Buffer size > 1518"},
        // Too long is said before a wrong first byte.
        {"TooLongAndNoSlash", Padded("x", 1519), tagsifter::kRefused,
         "message Tagsifter Error: Buffer size > 1518"},
    };
}

// gtest names a failing row by its name instead of dumping its bytes.
void PrintTo(const Refusal& row, std::ostream* os) { *os << row.name; }

class RefusalTable : public ::testing::TestWithParam<Refusal> {};

// Each row runs on a fresh rig, so no row sees the state another one left.
TEST_P(RefusalTable, SaysItsLineAndWritesNothing)
{
    const Refusal& refusal = GetParam();
    TagsifterRig rig;
    // A good message first gives the decoder the value 3, so the CurrentValue check below shows
    // that a refusal replaces the earlier result and does not merely return its own.
    ASSERT_EQ(rig.Decode(kGood), 3.0f);
    // Has to follow the good decode, which writes the outputs itself and would overwrite the
    // marks.
    rig.MarkOutputs();
    LogCapture log;

    EXPECT_EQ(rig.Decode(refusal.wire), refusal.result);
    EXPECT_EQ(rig.CurrentValue(), refusal.result);
    // Comparing the whole list also fails on a second line, not just on a wrong one.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{refusal.line});
    EXPECT_EQ(TagsifterRig::TextOf(rig.address), TagsifterRig::kUntouchedText);
    EXPECT_EQ(TagsifterRig::TextOf(rig.typeTags), TagsifterRig::kUntouchedText);
    for (Tarv_TextChannel* text : rig.texts)
        EXPECT_EQ(TagsifterRig::TextOf(text), TagsifterRig::kUntouchedText);
    for (Quen_FloatChannel* value : rig.values) EXPECT_EQ(value->GetFloat(), TagsifterRig::kUntouchedValue);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Tagsifter, RefusalTable, ::testing::ValuesIn(Refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// With no Buffer linked, Decode has nowhere to put its bytes and just evaluates. Two evaluations
// give two lines; CurrentValue reads without evaluating and adds none.
TEST(TagsifterRefusal, MissingBufferIsSaidAtEveryEvaluation)
{
    TagsifterRig::Links links;
    links.buffer = false;
    TagsifterRig rig(links);
    LogCapture log;

    EXPECT_EQ(rig.Decode(""), tagsifter::kRefused);
    EXPECT_EQ(rig.Decode(""), tagsifter::kRefused);
    EXPECT_EQ(rig.CurrentValue(), tagsifter::kRefused);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"message Tagsifter Error: Buffer child missing",
                                                     "message Tagsifter Error: Buffer child missing"}));
}

TEST(TagsifterRefusal, CapacityIsOneNumberOfATextAndIntLine)
{
    TagsifterRig rig;
    LogCapture log;
    rig.Decode(Padded(kGood, 1519));

    // Asserted, because the checks below index lines[0].
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].output, TarvDebugOutput::Message);
    EXPECT_EQ(log.lines[0].text, "Tagsifter Error: Buffer size > ");
    EXPECT_EQ(log.lines[0].form, DebugForm::Int);
    EXPECT_EQ(log.lines[0].intValue, 1518);
}

// The upper bound is inclusive: 1518 bytes decode, 1519 are refused. The zeros after the message
// change nothing, and its last four bytes, 3F C0 00 00, still arrive as 1.5 in the second Value
// channel.
TEST(TagsifterRefusal, FullCapacityIsDecoded)
{
    TagsifterRig rig;
    EXPECT_EQ(rig.Decode(Padded(kGood, 1518)), 3.0f);
    EXPECT_EQ(rig.values[1]->GetFloat(), 1.5f);
}

}  // namespace
}  // namespace vantrel::test
