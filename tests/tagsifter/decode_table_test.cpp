// Messages and everything each must give: the result, the text of the address
// pattern and type tag channels, each argument channel, and the log lines.
// The rig links two Text and three Value argument channels; every output is
// marked before the decode, so that one left alone reads "(untouched)" or -777.
#include "log_capture.h"
#include "tagsifter_rig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

constexpr const char* U = TagsifterRig::kUntouchedText;
constexpr float V = TagsifterRig::kUntouchedValue;

const char kShort[] = "message Tagsifter: Error: message shorter than its type tags";

struct Row {
    const char* name;
    std::string wire;
    float result;
    std::string address;
    std::string typeTags;
    std::vector<std::string> texts;  // the two Text channels at slot 2
    std::vector<float> values;       // the three Value channels at slot 3, compared by bits
    std::vector<std::string> log;
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Rows laid out as the bytes they stand for; kept as written.
// clang-format off
std::vector<Row> Rows()
{
    return {
        // 0     4           8     12          16          20    24
        // /foo  \0\0\0\0    ,isf  \0\0\0\0    00 00 03 E8 hi\0\0 3F C0 00 00
        {"TwentyEightByteMessage",
         Wire("/foo" "\0\0\0\0" ",isf" "\0\0\0\0" "\x00\x00\x03\xE8" "hi\0\0" "\x3F\xC0\x00\x00"),
         3, "/foo", ",isf", {"hi", U}, {1000.0f, 1.5f, V}, {}},
        // 0     4     8
        // /ab\0 ,i\0\0 00 00 00 07
        {"ThreeCharacterAddressTakesFourBytes",
         Wire("/ab\0" ",i\0\0" "\x00\x00\x00\x07"), 1, "/ab", ",i", {U, U}, {7.0f, V, V}, {}},
        // 0     4        8     12
        // /abc  \0\0\0\0 ,i\0\0 00 00 00 07
        {"FourCharacterAddressTakesEightBytes",
         Wire("/abc" "\0\0\0\0" ",i\0\0" "\x00\x00\x00\x07"), 1, "/abc", ",i", {U, U}, {7.0f, V, V},
         {}},
        // 0     4
        // /a\0\0 ,\0
        {"SixBytesAreDecoded", Wire("/a\0\0" ",\0"), 0, "/a", ",", {U, U}, {V, V, V}, {}},
        // 0      4
        // /a\0\0 ,\0\0\0
        {"LoneCommaTouchesNoArgument", Wire("/a\0\0" ",\0\0\0"), 0, "/a", ",", {U, U}, {V, V, V},
         {}},
        // 0      4     8
        // /a\0\0 ,,i\0 00 00 00 09
        {"SecondCommaIsSkipped", Wire("/a\0\0" ",,i\0" "\x00\x00\x00\x09"), 1, "/a", ",,i",
         {U, U}, {9.0f, V, V}, {}},
        // 0      4     8
        // /a\0\0 xi\0\0 00 00 00 02
        {"NoLeadingCommaStillDecodes", Wire("/a\0\0" "xi\0\0" "\x00\x00\x00\x02"), 1, "/a", "xi",
         {U, U}, {2.0f, V, V},
         {"message Tagsifter: Error: no colon found at the beginning"}},
        // The unknown tag b skips no data: f reads the blob's size field.
        // 0      4     8        12          16          20
        // /a\0\0 ,ibf  \0\0\0\0 00 00 00 01 00 00 00 04 DE AD BE EF
        {"UnknownTagLeavesTheReadPosition",
         Wire("/a\0\0" ",ibf" "\0\0\0\0" "\x00\x00\x00\x01" "\x00\x00\x00\x04" "\xDE\xAD\xBE\xEF"),
         2, "NOT UNDERSTOOD", ",ibf", {U, U}, {1.0f, FromBits(0x00000004), V},
         {"message Tagsifter: unknown Type Tag = b", "message Tagsifter: OSC format not understood"}},
        // Integers go to the nearest float, ties to even.
        // 0      4     8        12          16          20
        // /a\0\0 ,iii  \0\0\0\0 01 00 00 01 FF FF FF FF 01 00 00 03
        {"IntegersToNearestFloat",
         Wire("/a\0\0" ",iii" "\0\0\0\0" "\x01\x00\x00\x01" "\xFF\xFF\xFF\xFF" "\x01\x00\x00\x03"),
         3, "/a", ",iii", {U, U}, {16777216.0f, -1.0f, 16777220.0f}, {}},
        // 0      4     8        12          16          20
        // /a\0\0 ,iii  \0\0\0\0 7F FF FF FF 80 00 00 00 7F FF FF BF
        {"IntegerExtremes",
         Wire("/a\0\0" ",iii" "\0\0\0\0" "\x7F\xFF\xFF\xFF" "\x80\x00\x00\x00" "\x7F\xFF\xFF\xBF"),
         3, "/a", ",iii", {U, U}, {2147483648.0f, -2147483648.0f, 2147483520.0f}, {}},
        // 0      4     8        12          16          20
        // /a\0\0 ,fff  \0\0\0\0 80 00 00 00 7F 80 00 00 00 00 00 01
        {"FloatsKeepTheirBits",
         Wire("/a\0\0" ",fff" "\0\0\0\0" "\x80\x00\x00\x00" "\x7F\x80\x00\x00" "\x00\x00\x00\x01"),
         3, "/a", ",fff", {U, U}, {FromBits(0x80000000), FromBits(0x7F800000), FromBits(0x00000001)},
         {}},
        // 0      4     8        12          16          20
        // /a\0\0 ,fff  \0\0\0\0 7F C0 00 00 FF C1 23 45 00 7F FF FF
        {"QuietNaNsAndDenormalsKeepTheirBits",
         Wire("/a\0\0" ",fff" "\0\0\0\0" "\x7F\xC0\x00\x00" "\xFF\xC1\x23\x45" "\x00\x7F\xFF\xFF"),
         3, "/a", ",fff", {U, U}, {FromBits(0x7FC00000), FromBits(0xFFC12345), FromBits(0x007FFFFF)},
         {}},
        // 0      4     8        12
        // /a\0\0 ,si\0 \0\0\0\0 00 00 00 09
        {"EmptyStringTakesFourBytes", Wire("/a\0\0" ",si\0" "\0\0\0\0" "\x00\x00\x00\x09"), 2, "/a",
         ",si", {"", U}, {9.0f, V, V}, {}},
        // 0      4     8     12       16
        // /a\0\0 ,si\0 abcd  \0\0\0\0 00 00 00 09
        {"FourCharacterStringTakesEightBytes",
         Wire("/a\0\0" ",si\0" "abcd" "\0\0\0\0" "\x00\x00\x00\x09"), 2, "/a", ",si", {"abcd", U},
         {9.0f, V, V}, {}},
        // 0      4     8        12    16          20    24
        // /a\0\0 ,sis  f\0\0\0  one\0 00 00 00 01 two\0 40 00 00 00
        {"StringsAndNumbersCountedApart",
         Wire("/a\0\0" ",sis" "f\0\0\0" "one\0" "\x00\x00\x00\x01" "two\0" "\x40\x00\x00\x00"), 4,
         "/a", ",sisf", {"one", "two"}, {1.0f, 2.0f, V}, {}},
        // 0      4     8        12          16          20          24
        // /a\0\0 ,iii  i\0\0\0  00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04
        {"MoreNumbersThanValueChannels",
         Wire("/a\0\0" ",iii" "i\0\0\0" "\x00\x00\x00\x01" "\x00\x00\x00\x02" "\x00\x00\x00\x03"
              "\x00\x00\x00\x04"),
         4, "/a", ",iiii", {U, U}, {1.0f, 2.0f, 3.0f},
         {"warning Tagsifter: Value data loss, provide sufficient # children"}},
        // 0      4     8        12   16   20
        // /a\0\0 ,sss  \0\0\0\0 a\0\0\0 b\0\0\0 c\0\0\0
        {"MoreStringsThanTextChannels",
         Wire("/a\0\0" ",sss" "\0\0\0\0" "a\0\0\0" "b\0\0\0" "c\0\0\0"), 3, "/a", ",sss",
         {"a", "b"}, {V, V, V}, {"warning Tagsifter: Text data loss, provide sufficient # children"}},
        // 0      4     8
        // /a\0\0 ,ii\0 00 00 00 05 (the second integer is missing)
        {"MissingIntegerIsZero", Wire("/a\0\0" ",ii\0" "\x00\x00\x00\x05"), 2, "/a", ",ii", {U, U},
         {5.0f, 0.0f, V}, {kShort}},
        // 0      4     8
        // /a\0\0 ,isf  \0\0\0\0 (no argument data at all: said once)
        {"ShortMessageSaidOnce", Wire("/a\0\0" ",isf" "\0\0\0\0"), 3, "/a", ",isf", {"", U},
         {0.0f, 0.0f, V}, {kShort}},
        // 0      4     8
        // /a\0\0 ,i\0\0 12 34 (two bytes of the word received)
        {"CutWordReadsZerosPastTheCount", Wire("/a\0\0" ",i\0\0" "\x12\x34"), 1, "/a", ",i", {U, U},
         {305397760.0f, V, V}, {kShort}},
        // 0      4     8
        // /a\0\0 ,s\0\0 abc (no terminator)
        {"UnterminatedStringEndsAtTheCount", Wire("/a\0\0" ",s\0\0" "abc"), 1, "/a", ",s",
         {"abc", U}, {V, V, V}, {kShort}},
        // 0      4     8
        // /a\0\0 ,ss\0 abc\0 (the second string starts at the count)
        {"StringAtTheCountIsEmpty", Wire("/a\0\0" ",ss\0" "abc\0"), 2, "/a", ",ss", {"abc", ""},
         {V, V, V}, {kShort}},
        // 0    4
        // /abcdef (no terminator, no type tags)
        {"AddressWithoutTypeTags", Wire("/abcdef"), 0, "/abcdef", "", {U, U}, {V, V, V},
         {"message Tagsifter: Error: no colon found at the beginning"}},

        // Fields longer than their 127 characters.
        {"AddressOf127CharactersFits",
         "/" + Repeat('a', 126) + Wire("\0" ",i\0\0" "\x00\x00\x00\x07"), 1, "/" + Repeat('a', 126),
         ",i", {U, U}, {7.0f, V, V}, {}},
        {"AddressOf128CharactersIsCut",
         "/" + Repeat('a', 127) + Wire("\0\0\0\0" ",i\0\0" "\x00\x00\x00\x07"), 1,
         "/" + Repeat('a', 126), ",i", {U, U}, {7.0f, V, V},
         {"warning Tagsifter: Address Pattern data loss, cut to 127 characters"}},
        {"AddressOf130CharactersIsCut",
         "/" + Repeat('a', 129) + Wire("\0\0" ",i\0\0" "\x00\x00\x00\x07"), 1,
         "/" + Repeat('a', 126), ",i", {U, U}, {7.0f, V, V},
         {"warning Tagsifter: Address Pattern data loss, cut to 127 characters"}},
        // 128 tags: the kept 127 end with the first i; the second is not decoded.
        {"TypeTagsOf128CharactersAreCut",
         Wire("/a\0\0") + Repeat(',', 126) + Wire("ii" "\0\0\0\0" "\x00\x00\x00\x05" "\x00\x00\x00\x06"),
         1, "/a", Repeat(',', 126) + "i", {U, U}, {5.0f, V, V},
         {"warning Tagsifter: Type Tag data loss, cut to 127 characters"}},

        // Messages of the full 1518 bytes.
        {"StringTerminatedInTheLastByte", Wire("/a\0\0" ",s\0\0") + Repeat('z', 1509) + Wire("\0"),
         1, "/a", ",s", {Repeat('z', 1509), U}, {V, V, V}, {}},
        {"StringRunningToTheLastByte", Wire("/a\0\0" ",s\0\0") + Repeat('z', 1510), 1, "/a", ",s",
         {Repeat('z', 1510), U}, {V, V, V}, {kShort}},
        {"WordCutByTheLastByte", Wire("/a\0\0" ",si\0") + Repeat('z', 1507) + Wire("\0" "\x12\x34"), 2,
         "/a", ",si", {Repeat('z', 1507), U}, {305397760.0f, V, V}, {kShort}},
    };
}
// clang-format on

// gtest names a failing row by its name instead of dumping its bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class DecodeTable : public ::testing::TestWithParam<Row> {};

TEST_P(DecodeTable, GivesItsOutputs)
{
    const Row& row = GetParam();
    TagsifterRig rig;
    rig.MarkOutputs();
    LogCapture log;

    EXPECT_EQ(Bits(rig.Decode(row.wire)), Bits(row.result));
    EXPECT_EQ(Bits(rig.CurrentValue()), Bits(row.result));
    EXPECT_EQ(TagsifterRig::TextOf(rig.address), row.address);
    EXPECT_EQ(TagsifterRig::TextOf(rig.typeTags), row.typeTags);
    for (std::size_t i = 0; i < rig.texts.size(); ++i)
        EXPECT_EQ(TagsifterRig::TextOf(rig.texts[i]), row.texts[i]) << "Text channel " << i;
    for (std::size_t i = 0; i < rig.values.size(); ++i)
        EXPECT_EQ(Bits(rig.values[i]->GetFloat()), Bits(row.values[i]))
            << "Value channel " << i << ": " << rig.values[i]->GetFloat() << ", expected " << row.values[i];
    EXPECT_EQ(log.Texts(), row.log);
}

INSTANTIATE_TEST_SUITE_P(Tagsifter, DecodeTable, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
}  // namespace vantrel::test
