// The reader of what was sent, over byte tables: every type it knows, as text
// and as JSON, and the bytes that stop making sense, each with its reason.
#include "osc_bytes.h"
#include "sent_difference.h"
#include "sent_message.h"
#include "sent_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <vector>

namespace vantrel::app {
namespace {

using test::Be32;
using test::Be64;
using test::Float32Bytes;
using test::Float64Bytes;
using test::OscBlob;
using test::OscPadded;

// One row of the table. The bytes are a std::string because a message holds zero bytes. The json
// column leaves out the outer brackets, which the test adds. In a row with a fault, text and json
// hold the arguments read before it: BlobSizePastEnd reads the integer 1, then meets a blob size
// of 5 with four bytes left, so both columns show just 1.
struct ReadCase {
    const char* name;
    std::string bytes;
    SentFault fault;
    const char* text;  // the arguments as the line writes them
    const char* json;  // the same as the elements of a JSON array
};

// Builds a message to the address /a. The tags carry their own leading comma and are padded here,
// while data is appended as given, so a row can end it early or leave it out.
std::string Message(const char* tags, const std::string& data)
{
    return OscPadded("/a") + OscPadded(tags) + data;
}

// Gives the arguments alone, without address or tags. In text each argument brings its own leading
// space, as in " 3 0.75"; in JSON they are parted by commas and have no brackets around them, so a
// caller that wants to parse them has to add these.
std::string Written(const SentMessage& message, OutputStyle style)
{
    std::string out;
    LineWriter writer(out);
    AppendSentArguments(writer, message, style);
    // The flush has to come before out is returned, so that nothing the writer still holds is
    // missing from the result.
    writer.Flush();
    return out;
}

// The time tag of 2027-01-01T03:00:00.25Z.
constexpr std::uint64_t kNewYearTag = (1798772400ull + kTimeTagEpochOffset) << 32 | 0x40000000u;

// clang-format off
const ReadCase kCases[] = {
    {"IntsFloatsStrings", Message(",ifs", Be32(3) + Float32Bytes(0.75f) + OscPadded("strings")), SentFault::None,
     R"( 3 0.75 "strings")", R"(3,0.75,"strings")"},
    {"IntegerBeyondFloat", Message(",ii", Be32(16777217) + Be32(0xFFFFFFFFu)), SentFault::None,
     " 16777217 -1", "16777217,-1"},
    {"Int64Exact", Message(",hh", Be64(9007199254740993ull) + Be64(0x8000000000000000ull)), SentFault::None,
     " 9007199254740993 -9223372036854775808", "9007199254740993,-9223372036854775808"},
    {"DoubleRoundTrip", Message(",dd", Float64Bytes(0.1) + Float64Bytes(1.0 / 3.0)), SentFault::None,
     " 0.1 0.3333333333333333", "0.1,0.3333333333333333"},
    {"NonFinite", Message(",fd", Float32Bytes(std::numeric_limits<float>::infinity()) +
                                     Float64Bytes(std::numeric_limits<double>::quiet_NaN())), SentFault::None,
     " inf nan", R"("inf","nan")"},
    {"TrueFalseNilInfinitum", Message(",TFNI", ""), SentFault::None,
     " true false nil infinitum", R"(true,false,null,{"infinitum":true})"},
    {"SymbolAndChar", Message(",Scc", OscPadded("sym") + Be32('x') + Be32(7)), SentFault::None,
     R"( "sym" 'x' char(7))", R"("sym",{"char":"x"},{"char":"\u0007"})"},
    {"ColourAndMidi", Message(",rm", Be32(0x0A141EFFu) + Be32(0x00903C7Fu)), SentFault::None,
     " rgba(10,20,30,255) midi(0,144,60,127)", R"({"rgba":[10,20,30,255]},{"midi":[0,144,60,127]})"},
    {"Blob", Message(",bi", OscBlob("\x01\x02\x03\x04\x05") + Be32(9)), SentFault::None,
     " blob(5: 01 02 03 04 05) 9", R"({"base64":"AQIDBAU=","length":5},9)"},
    {"EmptyBlob", Message(",b", OscBlob("")), SentFault::None, " blob(0)", R"({"base64":"","length":0})"},
    {"LongBlobCut", Message(",b", OscBlob(std::string(20, '\xAB'))), SentFault::None,
     " blob(20: ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ...)",
     R"({"base64":"q6urq6urq6urq6urq6urq6urq6s=","length":20})"},
    {"TimeTags", Message(",tt", Be64(1) + Be64(kNewYearTag)), SentFault::None,
     " immediately 2027-01-01T03:00:00.250000Z",
     R"({"seconds":-2208988800,"raw":1},{"seconds":1798772400.25,"raw":17213203285251457024})"},
    {"Arrays", Message(",i[f[s]]i", Be32(1) + Float32Bytes(2.5f) + OscPadded("in") + Be32(4)), SentFault::None,
     R"( 1 [ 2.5 [ "in" ] ] 4)", R"(1,[2.5,["in"]],4)"},
    {"EmptyArray", Message(",[]", ""), SentFault::None, " [ ]", "[]"},
    {"NoArguments", Message(",", ""), SentFault::None, "", ""},
    // Hostile or cut bytes: what came before the fault is kept.
    {"ArrayNeverClosed", Message(",[i[", Be32(1)), SentFault::ArrayNotClosed, " [ 1 [", "[1,[]]"},
    {"ArrayNeverOpened", Message(",i]", Be32(1)), SentFault::ArrayNotOpened, " 1", "1"},
    {"ArraysTooDeep", Message(",[[[[[[[[[", ""), SentFault::ArrayTooDeep, " [ [ [ [ [ [ [ [", "[[[[[[[[]]]]]]]]"},
    {"BlobSizePastEnd", Message(",ib", Be32(1) + Be32(5) + "abcd"), SentFault::BlobPastEnd, " 1", "1"},
    {"BlobSizeHuge", Message(",b", Be32(0xFFFFFFFFu) + "abcd"), SentFault::BlobPastEnd, "", ""},
    {"BlobSizeCutOff", Message(",b", "\x00\x00"), SentFault::BlobPastEnd, "", ""},
    {"StringUnterminated", Message(",is", Be32(2) + "abcd"), SentFault::StringUnterminated, " 2", "2"},
    {"IntegerCut", Message(",ii", Be32(2) + "\x00\x01"), SentFault::ArgumentPastEnd, " 2", "2"},
    {"DoubleCut", Message(",d", Be32(0x3FC00000u)), SentFault::ArgumentPastEnd, "", ""},
    {"UnknownTag", Message(",ixi", Be32(1) + Be32(2) + Be32(3)), SentFault::UnknownTag, " 1", "1"},
    {"TypeTagsUnterminated", OscPadded("/a") + ",iii", SentFault::TypeTagsUnterminated, "", ""},
    {"AddressUnterminated", "/abc", SentFault::AddressUnterminated, "", ""},
    {"NotAnAddress", "hello world\n", SentFault::NotAnAddress, "", ""},
    {"Empty", "", SentFault::Empty, "", ""},
    // The padding after the last string may be cut: nothing sent is lost.
    {"LastPaddingCut", OscPadded("/a") + OscPadded(",s") + std::string("abcde\0", 6), SentFault::None,
     R"( "abcde")", R"("abcde")"},
};
// clang-format on

TEST(SentMessage, ReadsEveryTypeAndNamesWhereTheBytesStopMakingSense)
{
    for (const ReadCase& c : kCases) {
        // Puts the row's name into each failure below, which would otherwise not tell which of the
        // rows failed.
        SCOPED_TRACE(c.name);
        // Copied to a buffer of exactly its size, so that the sanitizers see a read past it.
        std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
        // A new message for each row, so no argument or fault of the row before can show up in
        // this one.
        SentMessage message;
        // An empty vector may or may not give a null pointer from data(), depending on the
        // library. Passing null outright makes the Empty row test null with size 0 everywhere.
        bool whole = ReadSent(bytes.empty() ? nullptr : bytes.data(),
                              static_cast<std::uint32_t>(bytes.size()), message);
        // The return value and the fault have to agree: true goes with None and with no other
        // fault.
        EXPECT_EQ(whole, c.fault == SentFault::None);
        EXPECT_EQ(message.fault, c.fault) << SentFaultText(message.fault);
        // Also checked for rows with a fault, as the arguments read so far must still be writable.
        // Text leaves an open array open, JSON closes it: tags ",[i[" with the integer 1 give " [
        // 1 [" but "[1,[]]".
        EXPECT_EQ(Written(message, OutputStyle::Text), c.text);
        std::string json = "[" + Written(message, OutputStyle::Json) + "]";
        EXPECT_EQ(json, std::string("[") + c.json + "]");
        // The comparison above would pass if the table held the same malformed JSON as the output,
        // so the result also goes through a real parser.
        EXPECT_TRUE(nlohmann::json::accept(json)) << json;
    }
}

// 9007199254740993 is 2^53 + 1, the first whole number a double can't hold. Had it passed through
// a double on the way, it would come back as 9007199254740992.
TEST(SentMessage, JsonKeepsSixtyFourBitIntegersAndDoublesExact)
{
    std::string bytes = Message(",hdt", Be64(9007199254740993ull) + Float64Bytes(0.1) + Be64(kNewYearTag));
    SentMessage message;
    ASSERT_TRUE(ReadSent(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<std::uint32_t>(bytes.size()), message));
    nlohmann::json args = nlohmann::json::parse("[" + Written(message, OutputStyle::Json) + "]");
    EXPECT_EQ(args[0].get<std::int64_t>(), 9007199254740993);
    EXPECT_EQ(args[1].get<double>(), 0.1);
    EXPECT_EQ(args[2]["raw"].get<std::uint64_t>(), kNewYearTag);
    // The low half of the tag is a fraction of 2^32: 0x40000000 is a quarter of it, hence .25.
    // Such a value is exact in a double, so comparing with EXPECT_EQ is sound here.
    EXPECT_EQ(args[2]["seconds"].get<double>(), 1798772400.25);
}

TEST(SentMessage, WithoutTypeTagsKeepsTheBytesAfterTheAddress)
{
    std::string bytes = OscPadded("/info") + Be32(1);
    SentMessage message;
    // Absent type tags are no fault: the read succeeds, typeTags is null and the bytes stay
    // available through rest.
    ASSERT_TRUE(ReadSent(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<std::uint32_t>(bytes.size()), message));
    EXPECT_STREQ(message.address, "/info");
    EXPECT_EQ(message.typeTags, nullptr);
    // Asserted, not just expected, because the next line indexes rest[3]. The integer is
    // big-endian, so its 1 is in the last of the four bytes.
    ASSERT_EQ(message.restSize, 4u);
    EXPECT_EQ(message.rest[3], 1);
}

TEST(SentMessage, MoreArgumentsThanShownStopWithTheirReason)
{
    // The tag T takes no data, so one tag too many is the only thing wrong with this message and
    // no missing argument can stop the read first.
    std::string tags = "," + std::string(SentMessage::kMaxArguments + 1, 'T');
    std::string bytes = Message(tags.c_str(), "");
    SentMessage message;
    EXPECT_FALSE(ReadSent(reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<std::uint32_t>(bytes.size()), message));
    EXPECT_EQ(message.fault, SentFault::TooManyArguments);
    // The arguments up to the limit are kept; only the one past it is dropped.
    EXPECT_EQ(message.argumentCount, SentMessage::kMaxArguments);
}

}  // namespace
}  // namespace vantrel::app

namespace vantrel::app {
namespace {

// A float has 24 significant bits, so 16777216 (2^24) fits and 16777217 becomes 16777216. Size
// alone doesn't decide: 2^40 is exact, while 2^40 + 1 needs 41 bits.
TEST(SentDifference, AnIntegerIsRoundedWhenAFloatCannotHoldIt)
{
    struct Case {
        std::int64_t value;
        bool rounded;
    };
    // The two ends differ. The minimum is -2^63, a power of two and exact. The maximum, 2^63 - 1,
    // rounds up to 2^63, which no int64 holds, so casting that float back to compare it would be
    // undefined behaviour.
    const Case cases[] = {
        {0, false},
        {16777216, false},
        {16777217, true},
        {-16777217, true},
        {-16777216, false},
        {1LL << 40, false},
        {(1LL << 40) + 1, true},
        {std::numeric_limits<std::int64_t>::min(), false},
        {std::numeric_limits<std::int64_t>::max(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundedByFloat(c.value), c.rounded);
    }
}

}  // namespace
}  // namespace vantrel::app
