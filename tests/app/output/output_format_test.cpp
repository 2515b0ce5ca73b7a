// Lines as `vantrel run` prints them: text and JSON, numbers, escapes.
#include "line_head.h"
#include "osc_bytes.h"
#include "output_format.h"
#include "text_escape.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <vector>

namespace vantrel::app {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The number is a float whatever the tag, so an 'i' argument of 1000 is passed as 1000.0f and
// still has to print without a fraction.
MonitorArgument Value(char tag, float value) { return {tag, value, ""}; }
MonitorArgument Text(const char* text) { return {'s', 0.0f, text}; }

// One message and its line in both styles. The name also becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct MessageCase {
    const char* name;
    const char* address;
    const char* typeTags;
    std::vector<MonitorArgument> arguments;
    const char* text;
    const char* json;
    // The message's own bytes, as the monitor hands them on; none when empty.
    std::string message = {};
};

// GoogleTest finds this through the namespace of its argument and uses it to show the parameter;
// without it a failing row would be shown as raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class MessageLines : public testing::TestWithParam<MessageCase> {};

// Fills a mode 4 report from the row and formats it twice into the same string. The report points
// into the row, which GoogleTest keeps alive for the whole test.
TEST_P(MessageLines, PrintAsTextAndJson)
{
    const MessageCase& c = GetParam();
    MonitorReport report{};
    report.senderIp = "127.0.0.1";
    // The report carries the port as a float, which holds every port number exactly; it has to
    // print as 50123, without a fraction.
    report.senderPort = 50123.0f;
    report.mode = 4;
    report.address = c.address;
    report.typeTags = c.typeTags;
    report.arguments = c.arguments.data();
    report.argumentCount = static_cast<int>(c.arguments.size());
    // Without bytes the report's message stays unset, and a NOT UNDERSTOOD line then ends after
    // its arguments. With bytes the line also tells what was received and gives a hint, as the
    // rows NotUnderstood and NotUnderstoodWithWhatCame show for the same address.
    if (!c.message.empty()) {
        report.message = reinterpret_cast<const unsigned char*>(c.message.data());
        report.messageSize = static_cast<std::uint32_t>(c.message.size());
    }

    // Old text in the string shows that FormatReport replaces the line, unlike the Append
    // functions, which add to it.
    std::string line = "left from before";
    FormatReport(line, report, 7, OutputStyle::Text);
    EXPECT_EQ(line, c.text);
    FormatReport(line, report, 7, OutputStyle::Json);
    EXPECT_EQ(line, c.json);
    // Checks the expected text too: a row whose JSON was written wrongly would match the output
    // and still fail here. NaN and the infinities have no JSON number, which is why their rows
    // expect quoted strings.
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
}

// Rows laid out as the bytes they stand for; kept as written.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Messages, MessageLines,
    testing::Values(
        MessageCase{"isf", "/foo", ",isf", {Value('i', 1000.0f), Text("hi"), Value('f', 1.5f)},
                    R"(127.0.0.1:50123 /foo ,isf 1000 "hi" 1.5)",
                    R"({"cycle":7,"from":"127.0.0.1:50123","address":"/foo","types":",isf","args":[1000,"hi",1.5]})"},
        MessageCase{"NoArguments", "/cue/go", ",", {}, "127.0.0.1:50123 /cue/go ,",
                    R"({"cycle":7,"from":"127.0.0.1:50123","address":"/cue/go","types":",","args":[]})"},
        MessageCase{"ShortestFloats", "/n", ",ffff",
                    {Value('f', 0.1f), Value('f', 1e-45f), Value('f', -0.0f), Value('i', 16777216.0f)},
                    "127.0.0.1:50123 /n ,ffff 0.1 1e-45 -0 16777216",
                    R"({"cycle":7,"from":"127.0.0.1:50123","address":"/n","types":",ffff","args":[0.1,1e-45,-0,16777216]})"},
        MessageCase{"NonFinite", "/n", ",fff", {Value('f', kNan), Value('f', kInf), Value('f', -kInf)},
                    "127.0.0.1:50123 /n ,fff nan inf -inf",
                    R"({"cycle":7,"from":"127.0.0.1:50123","address":"/n","types":",fff","args":["nan","inf","-inf"]})"},
        // No byte of the address or the tags can end the line or the field.
        MessageCase{"Escapes", "/a\"b\\c\n{", ",s\r", {Text("x\ty\x01\"")},
                    R"(127.0.0.1:50123 /a\"b\\c\n{ ,s\r "x\ty\u0001\"")",
                    R"({"cycle":7,"from":"127.0.0.1:50123","address":"/a\"b\\c\n{","types":",s\r","args":["x\ty\u0001\""]})"},
        MessageCase{"NotUnderstood", "NOT UNDERSTOOD", ",xi", {Value('i', 3.0f)},
                    "127.0.0.1:50123 NOT UNDERSTOOD ,xi 3",
                    R"({"cycle":7,"from":"127.0.0.1:50123","address":"NOT UNDERSTOOD","types":",xi","args":[3]})"},
        MessageCase{"NotUnderstoodWithWhatCame", "NOT UNDERSTOOD", ",Tf", {Value('f', 0.5f)},
                    "127.0.0.1:50123 NOT UNDERSTOOD ,Tf 0.5 (received /toggle/1 ,Tf true 0.5: the decoder reads i, f "
                    "and s only; send the toggle as a float)",
                    R"({"cycle":7,"from":"127.0.0.1:50123","address":"NOT UNDERSTOOD","types":",Tf","args":[0.5],)"
                    R"("received":{"address":"/toggle/1","types":",Tf","args":[true,0.5],"hint":"the decoder reads )"
                    R"(i, f and s only; send the toggle as a float"}})",
                    test::OscPadded("/toggle/1") + test::OscPadded(",Tf") + test::Float32Bytes(0.5f)},
        // What came is escaped as the rest; a tag of no OSC type ends what can be read.
        MessageCase{"NotUnderstoodEscaped", "NOT UNDERSTOOD", ",ix", {Value('i', 3.0f)},
                    R"(127.0.0.1:50123 NOT UNDERSTOOD ,ix 3 (received /a\n\"b ,ix 3 <stopped: a type tag of no OSC )"
                    R"(type, whose data cannot be told apart>: the bytes are no well-formed OSC message; check how )"
                    R"(the sender writes it))",
                    R"({"cycle":7,"from":"127.0.0.1:50123","address":"NOT UNDERSTOOD","types":",ix","args":[3],)"
                    R"("received":{"address":"/a\n\"b","types":",ix","args":[3],"fault":"a type tag of no OSC type, )"
                    R"(whose data cannot be told apart","hint":"the bytes are no well-formed OSC message; check how )"
                    R"(the sender writes it"}})",
                    test::OscPadded("/a\n\"b") + test::OscPadded(",ix") + test::Be32(3)}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// clang-format on
struct ModeCase {
    // Modes 0 and 5 give their output as text, and modes 1 to 3 as numbers. A row fills one of
    // outputText and values and leaves the other null or empty.
    int mode;
    const char* outputText;
    std::vector<float> values;
    const char* text;
    const char* json;
};

// Shows the expected text line, as the row has no name; the test names use the row's index, since
// such a line has characters that a test name may not hold.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.text; }

class ModeLines : public testing::TestWithParam<ModeCase> {};

// The address and tags stay empty because these modes print their output instead of a message. In
// JSON, mode 1 gives a single value, "data":1, while modes 2 and 3 give a list, which for the
// matrix has 16 numbers.
TEST_P(ModeLines, PrintTheModesOutput)
{
    const ModeCase& c = GetParam();
    MonitorReport report{};
    report.senderIp = "10.0.0.2";
    report.senderPort = 9.0f;
    report.mode = c.mode;
    report.address = "";
    report.typeTags = "";
    report.outputText = c.outputText;
    // For an empty vector data() may be null, so the count of 0 is what tells that there is
    // nothing to read.
    report.outputValues = c.values.data();
    report.outputValueCount = static_cast<int>(c.values.size());

    std::string line;
    FormatReport(line, report, 12, OutputStyle::Text);
    EXPECT_EQ(line, c.text);
    FormatReport(line, report, 12, OutputStyle::Json);
    EXPECT_EQ(line, c.json);
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
}

// Rows laid out as the bytes they stand for; kept as written.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeLines,
    testing::Values(
        ModeCase{0, "hello", {}, R"(10.0.0.2:9 text "hello")",
                 R"({"cycle":12,"from":"10.0.0.2:9","mode":"text","data":"hello"})"},
        ModeCase{0, "a\nb", {}, R"(10.0.0.2:9 text "a\nb")",
                 R"({"cycle":12,"from":"10.0.0.2:9","mode":"text","data":"a\nb"})"},
        ModeCase{1, nullptr, {1.0f}, "10.0.0.2:9 value 1",
                 R"({"cycle":12,"from":"10.0.0.2:9","mode":"value","data":1})"},
        ModeCase{1, nullptr, {kNan}, "10.0.0.2:9 value nan",
                 R"({"cycle":12,"from":"10.0.0.2:9","mode":"value","data":"nan"})"},
        ModeCase{2, nullptr, {1.0f, 2.5f, -kInf}, "10.0.0.2:9 vector 1 2.5 -inf",
                 R"({"cycle":12,"from":"10.0.0.2:9","mode":"vector","data":[1,2.5,"-inf"]})"},
        ModeCase{3, nullptr, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1},
                 "10.0.0.2:9 matrix 1 0 0 0 0 1 0 0 0 0 1 0 0.5 0 0 1",
                 R"({"cycle":12,"from":"10.0.0.2:9","mode":"matrix","data":[1,0,0,0,0,1,0,0,0,0,1,0,0.5,0,0,1]})"},
        ModeCase{5, "0AFF", {}, R"(10.0.0.2:9 hex "0AFF")",
                 R"({"cycle":12,"from":"10.0.0.2:9","mode":"hex","data":"0AFF"})"},
        ModeCase{5, "aborted ...", {}, R"(10.0.0.2:9 hex "aborted ...")",
                 R"({"cycle":12,"from":"10.0.0.2:9","mode":"hex","data":"aborted ..."})"}),
    [](const testing::TestParamInfo<ModeCase>& info) { return "Case" + std::to_string(info.index); });

// clang-format on
struct EscapeCase {
    // A C string, so a row cannot contain a zero byte.
    const char* bytes;
    const char* escaped;  // what AppendEscaped writes
    // Differs from bytes where those are not valid UTF-8: the lone byte ff comes back as U+00FF,
    // which is c3 bf.
    const char* decoded;  // the UTF-8 text a JSON reader gets back
};

// Valid UTF-8 passes; every other byte is the Latin-1 character of its number.
TEST(TextEscape, KeepsEveryByteAndGivesValidJson)
{
    const EscapeCase cases[] = {
        {"plain", "plain", "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
        {"\xff\xe9", "\xc3\xbf\xc3\xa9", "\xc3\xbf\xc3\xa9"},                     // lone high bytes
        {"\xc0\xaf", "\xc3\x80\xc2\xaf", "\xc3\x80\xc2\xaf"},                     // overlong '/'
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\\u0080", "\xc3\xad\xc2\xa0\xc2\x80"},  // a surrogate
        {"\xf4\x90\x80\x80", "\xc3\xb4\\u0090\\u0080\\u0080",
         "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},                 // past U+10FFFF
        {"\xe2\x82", "\xc3\xa2\\u0082", "\xc3\xa2\xc2\x82"},  // cut-off sequence
        {"a\x85"
         "b",
         "a\\u0085b",
         "a\xc2\x85"
         "b"},  // NEL as a byte
        {"a\xc2\x85"
         "b",
         "a\\u0085b",
         "a\xc2\x85"
         "b"},  // NEL as UTF-8
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9",
         "a\\u2028b\\u2029",
         "a\xe2\x80\xa8"
         "b\xe2\x80\xa9"},
        {"\x1b[2J\x7f", "\\u001b[2J\\u007f", "\x1b[2J\x7f"},
        {"\b\f\n\r\t\"\\/", "\\b\\f\\n\\r\\t\\\"\\\\/", "\b\f\n\r\t\"\\/"},
    };
    for (const EscapeCase& c : cases) {
        std::string escaped;
        AppendEscaped(escaped, c.bytes);
        EXPECT_EQ(escaped, c.escaped);
        // The cast matters where char is signed: bytes from 80 up would be negative there and fail
        // the comparison.
        for (char ch : escaped) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << escaped;

        std::string quoted;
        // AppendQuoted puts the quotes around the escaped text, so the result is a JSON document
        // on its own that the parser can read.
        AppendQuoted(quoted, c.bytes);
        nlohmann::json parsed;
        // The parser throws on bad escapes and on invalid UTF-8, so a raw high byte that slipped
        // through would end the test here.
        ASSERT_NO_THROW(parsed = nlohmann::json::parse(quoted)) << quoted;
        EXPECT_EQ(parsed.get<std::string>(), c.decoded);
    }
}

// A line is gathered in pieces of bounded size: texts longer than that, and
// escapes that cross its end, must still come whole and in order.
TEST(TextEscape, KeepsLongTextsWholeAcrossEveryLength)
{
    for (std::size_t n : {0, 1, 100, 255, 510, 511, 512, 513, 1023, 1400}) {
        const std::string bytes = std::string(n, 'a') + "\x01" + std::string(n, 'b') + "\"";
        // Text already in the string must stay in front, since the function appends.
        std::string escaped = "before ";
        AppendEscaped(escaped, bytes.c_str());
        EXPECT_EQ(escaped, "before " + std::string(n, 'a') + "\\u0001" + std::string(n, 'b') + "\\\"") << n;
    }
    // Escapes only: six characters for each byte, past the end many times.
    std::string escaped;
    // 300 bytes become 1800 characters with no plain text between them. No power of two is a
    // multiple of six, so a piece of such a size cannot be filled exactly by these escapes.
    AppendEscaped(escaped, std::string(300, '\x1f').c_str());
    std::string expected;
    for (int i = 0; i < 300; ++i) expected += "\\u001f";
    EXPECT_EQ(escaped, expected);
}

TEST(MessageLine, KeepsAllOfAMessageLongerThanAPiece)
{
    // Plain characters only, so this text is long without escapes; the newlines below each take
    // two characters in JSON, 400 for the 200.
    const std::string longText(1400, 'x');
    const std::string controls(200, '\n');
    std::vector<MonitorArgument> arguments = {Text(longText.c_str()), Value('f', 0.5f),
                                              Text(controls.c_str())};
    MonitorReport report{};
    report.senderIp = "127.0.0.1";
    report.senderPort = 9.0f;
    report.mode = 4;
    report.address = "/long";
    report.typeTags = ",sfs";
    report.arguments = arguments.data();
    report.argumentCount = 3;

    std::string line;
    FormatReport(line, report, 3, OutputStyle::Json);
    // Parsing back compares the contents without spelling out a line of more than 1800 characters,
    // and it throws if a piece was lost in a way that breaks the JSON.
    nlohmann::json parsed = nlohmann::json::parse(line);
    EXPECT_EQ(parsed["args"][0], longText);
    // 0.5 is exact in binary, so the float survives the way through text and can be compared with
    // ==.
    EXPECT_EQ(parsed["args"][1], 0.5);
    EXPECT_EQ(parsed["args"][2], controls);
    // The parser accepts white space after the object; this check makes sure that FormatReport
    // adds no line end.
    EXPECT_EQ(line.back(), '}');
}

// The head kept from one report to the next is always what AppendHead
// writes for the report at hand.
TEST(LineHead, IsWhatAppendHeadWritesWhateverChanged)
{
    struct Step {
        const char* why;
        const char* senderIp;
        float senderPort;
        std::uint64_t cycle;
    };
    // The order matters, since each step is checked against a head kept from the step before. A
    // NaN never equals itself, while -0 equals 0 although the two can print differently, so a
    // plain == on the port misjudges both. The longer and shorter addresses would show leftovers
    // of the previous text.
    const Step steps[] = {
        {"the first", "127.0.0.1", 50123.0f, 1},
        {"the same again", "127.0.0.1", 50123.0f, 1},
        {"another cycle", "127.0.0.1", 50123.0f, 2},
        {"another port", "127.0.0.1", 50124.0f, 2},
        {"another address", "127.0.0.2", 50124.0f, 2},
        {"a longer address", "192.168.100.200", 50124.0f, 2},
        {"a shorter address", "10.0.0.1", 50124.0f, 2},
        {"port 0", "10.0.0.1", 0.0f, 2},
        {"port -0", "10.0.0.1", -0.0f, 2},
        {"port NaN", "10.0.0.1", kNan, 2},
        {"port NaN again", "10.0.0.1", kNan, 2},
        {"an empty address", "", kNan, 2},
        {"a long address", "a-sender-name-much-longer-than-the-room-kept-for-the-usual-dotted-address", 7.0f,
         3},
    };
    for (OutputStyle style : {OutputStyle::Text, OutputStyle::Json}) {
        // One head lives through all the steps of a style; a new one for each step would have
        // nothing kept and the test would prove nothing.
        LineHead head(style);
        for (const Step& step : steps) {
            // A copy of the text, so that only its content can match the last one.
            std::string ip = step.senderIp;
            MonitorReport report{};
            report.senderIp = ip.c_str();
            report.senderPort = step.senderPort;
            std::string expected;
            // Written from nothing at each step, so it does not depend on what the head remembers.
            AppendHead(expected, report, step.cycle, style);
            EXPECT_EQ(head.For(report, step.cycle), expected) << step.why;
        }
    }
}

// Likewise the opening kept for a message, against what AppendMessageOpening
// writes; and the opening and the rest make AppendBody's body.
TEST(LineHead, OpeningIsWhatAppendMessageOpeningWritesWhateverChanged)
{
    struct Step {
        const char* why;
        const char* address;
        const char* typeTags;
    };
    // "/mixer/gai" after "/mixer/gain" and "," after ",i" are beginnings of the texts before them:
    // a comparison over only the new length would call them unchanged and keep the old opening.
    const Step steps[] = {
        {"the first", "/mixer/fader", ",f"},
        {"the same again", "/mixer/fader", ",f"},
        {"other type tags", "/mixer/fader", ",i"},
        {"another address", "/mixer/gain", ",i"},
        {"an address the last one starts", "/mixer/gai", ",i"},
        {"type tags the last ones start", "/mixer/gai", ","},
        {"an address to escape", "/say \"hi\"", ","},
        {"no address", "", ""},
        {"a long address", "/a/much/longer/address/than/the/room/kept/for/the/usual/ones/of/a/controller",
         ",fff"},
    };
    for (OutputStyle style : {OutputStyle::Text, OutputStyle::Json}) {
        LineHead head(style);
        for (const Step& step : steps) {
            std::string address = step.address;
            std::string typeTags = step.typeTags;
            const float values[] = {0.5f, 2.0f, 3.0f};
            MonitorArgument arguments[3];
            // The tag is 'f' even in steps whose type tags say ",i". That does no harm, since both
            // sides of each comparison are made from the same report.
            for (int i = 0; i < 3; ++i) arguments[i] = {'f', values[i], ""};
            MonitorReport report{};
            report.mode = 4;
            report.address = address.c_str();
            report.typeTags = typeTags.c_str();
            report.arguments = arguments;
            // One argument for each tag after the comma: ",fff" gives 3 and "," gives 0. The
            // condition also keeps empty tags from computing 0 - 1, which would wrap round to a
            // huge unsigned number. The array above has room for three tags.
            report.argumentCount = static_cast<int>(typeTags.size() > 1 ? typeTags.size() - 1 : 0);
            std::string expected;
            AppendMessageOpening(expected, report, style);
            EXPECT_EQ(head.OpeningFor(report), expected) << step.why;
            // A second call with the same report, which must give the same opening again. The
            // result is copied because the rest is appended to it.
            std::string parts = head.OpeningFor(report);
            const SentMessage unread{};  // no bytes are linked: not looked at
            AppendMessageRest(parts, report, unread, style);
            std::string body;
            AppendBody(body, report, unread, style);
            // Holds the two ways of writing a body together: if AppendBody changes and the opening
            // or the rest does not follow, this fails.
            EXPECT_EQ(parts, body) << step.why;
        }
    }
}

}  // namespace
}  // namespace vantrel::app
