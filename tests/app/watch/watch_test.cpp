// What --time, --summary and the live page's feed make of the monitor's
// reports: the times on a line, the bounded address table, the summary and
// the hand-over to the page's server.
#include "address_summary.h"
#include "address_table.h"
#include "event_times.h"
#include "web_feed.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <string>
#include <vector>

namespace vantrel::app {
namespace {

using namespace std::chrono_literals;

struct Message {
    std::string address;
    std::string typeTags;
    std::vector<MonitorArgument> arguments;

    // The returned report points into this object's strings and vector. It is good only while the
    // Message lives and is unchanged, so the tests ask for a new one after each edit.
    MonitorReport Report() const
    {
        MonitorReport report{};
        report.senderIp = "127.0.0.1";
        report.senderPort = 50123.0f;
        // The mode matters: the address table gives no row to the same report with mode 0.
        report.mode = 4;
        report.address = address.c_str();
        report.typeTags = typeTags.c_str();
        report.arguments = arguments.data();
        report.argumentCount = static_cast<int>(arguments.size());
        return report;
    }
};

const WallClock::time_point kNoon =
    WallClock::time_point(std::chrono::seconds(1798113600));  // 2026-12-24T12:00:00Z

// `textEnd` is a piece of a regular expression, so its dots, plus signs and brackets are escaped;
// `jsonEnd` is compared letter for letter and includes the closing brace.
struct StampCase {
    const char* name;
    std::optional<float> due;
    const char* textEnd;
    const char* jsonEnd;
    std::optional<std::uint64_t> timeTag = std::nullopt;  // the bundle's, as sent
};

// 2026-12-24T12:00:00.5Z as a time tag: seconds from 1900, then the fraction.
constexpr std::uint64_t kNoonAndAHalfTag = (1798113600ull + 2208988800ull) << 32 | 0x80000000u;

// GoogleTest finds this by the argument's type and shows the case's name when a test fails.
void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

class Stamps : public testing::TestWithParam<StampCase> {};

TEST_P(Stamps, GoAroundTheLine)
{
    const StampCase& c = GetParam();
    EventStamp stamp{true, kNoon + 250ms, c.due, c.timeTag};
    std::string text = "127.0.0.1:50123 /a ,f 1";
    StampLine(text, stamp, OutputStyle::Text);
    // In the text only the shape of the hours, minutes and seconds is checked, while the .250 must
    // be exact. The JSON time below must match in full, as UTC.
    EXPECT_TRUE(std::regex_match(
        text, std::regex(R"(\d\d:\d\d:\d\d\.250 127\.0\.0\.1:50123 /a ,f 1)" + std::string(c.textEnd))))
        << text;
    std::string json = R"({"cycle":1,"address":"/a"})";
    StampLine(json, stamp, OutputStyle::Json);
    // The line came in as a finished object, so the stamp has to go in before its last brace:
    // "time" first, then "timetag" and "due" when there are any.
    EXPECT_EQ(json,
              std::string(R"({"cycle":1,"address":"/a","time":"2026-12-24T12:00:00.250Z")") + c.jsonEnd);
    EXPECT_TRUE(nlohmann::json::accept(json)) << json;
}

// A positive due time lies ahead and a negative one has passed. In the time tags the upper 32 bits
// are seconds and the lower 32 a fraction, so 0x80000000 is half a second. Tag 1 is only 2^-32 s
// after 1900, too little to show in the double, hence the same "seconds" as for tag 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stamps,
    testing::Values(StampCase{"SingleMessage", std::nullopt, "", "}"},
                    StampCase{"Later", 0.25f, R"( due \+0\.250s)", R"(,"due":0.25})"},
                    StampCase{"Late", -1.5f, R"( due -1\.500s)", R"(,"due":-1.5})"},
                    StampCase{"Immediately", 0.0f, " due now", R"(,"due":0})"},
                    // The bundle's time tag as sent, beside the due time.
                    StampCase{"TimeTagAsSent", 0.25f, R"( sent 2026-12-24T12:00:00\.500000Z due \+0\.250s)",
                              R"(,"timetag":{"seconds":1798113600.5,"raw":)"
                              R"(17210373761870594048},"due":0.25})",
                              kNoonAndAHalfTag},
                    StampCase{"TimeTagImmediately", 0.0f, " sent immediately due now",
                              R"(,"timetag":{"seconds":-2208988800,"raw":1},"due":0})", 1},
                    // 0 would be due in 1900: read as the sender most likely meant it.
                    StampCase{"TimeTagZero", -4007756288.0f,
                              R"j( sent 0 \(read as immediately, as the sender most likely )j"
                              R"j(meant\) due now)j",
                              R"(,"timetag":{"seconds":-2208988800,"raw":0},)"
                              R"("timetagRead":"immediately","due":0})",
                              0}));

// The due time is set on purpose: the first field alone, when false, must keep the line as it was.
TEST(Stamps, LeaveALineAloneWhenNotShown)
{
    std::string line = "127.0.0.1:50123 /a ,";
    StampLine(line, EventStamp{false, kNoon, 0.5f, std::nullopt}, OutputStyle::Text);
    EXPECT_EQ(line, "127.0.0.1:50123 /a ,");
}

// Record returns the index of the address's row, given out in order of first arrival: 0 for the
// fader, 1 for the cue, and 0 again when the fader returns.
TEST(AddressTableTest, KeepsCountsTimesAndTheLastArguments)
{
    AddressTable table;
    Message fader{"/mixer/fader", ",fs", {{'f', 0.25f, ""}, {'s', 0.0f, "left"}}};
    Message go{"/cue/go", ",", {}};
    EXPECT_EQ(table.Record(fader.Report(), kNoon), 0);
    EXPECT_EQ(table.Record(go.Report(), kNoon + 1s), 1);
    fader.arguments = {{'f', 0.75f, ""}, {'s', 0.0f, "right"}};
    EXPECT_EQ(table.Record(fader.Report(), kNoon + 2s), 0);

    ASSERT_EQ(table.Rows().size(), 2u);
    const AddressTable::Row& row = table.Rows()[0];
    EXPECT_EQ(row.count, 2u);
    EXPECT_EQ(row.first, kNoon);
    EXPECT_EQ(row.last, kNoon + 2s);
    std::vector<MonitorArgument> arguments;
    // Unpacks the row's stored arguments into the caller's vector. The second report's values must
    // have replaced the first's, so 0.75 and "right" are expected.
    AddressTable::Arguments(row, arguments);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0].value, 0.75f);
    EXPECT_STREQ(arguments[1].text, "right");

    MonitorReport text = go.Report();
    text.mode = 0;
    EXPECT_EQ(table.Record(text, kNoon), -1) << "a report without an address has no row";
    // Such a report is not counted as overflow either; that row is for addresses that found no
    // place.
    EXPECT_EQ(table.Others().count, 0u);
}

TEST(AddressTableTest, CountsAddressesBeyondItsBoundInOneRow)
{
    AddressTable table;
    Message message{"", ",", {}};
    // The first kMaxAddresses addresses take all the rows and the last five share the overflow
    // row. Each arrives 1 ms after the one before, so the index also gives its time.
    for (int i = 0; i < AddressTable::kMaxAddresses + 5; ++i) {
        message.address = "/n/" + std::to_string(i);
        table.Record(message.Report(), kNoon + std::chrono::milliseconds(i));
    }
    message.address = "/n/7";
    // A full table still finds the addresses it holds, so this one must not raise the overflow
    // count, which stays at 5.
    EXPECT_EQ(table.Record(message.Report(), kNoon), 7) << "an address kept keeps its row";
    EXPECT_EQ(table.Rows().size(), static_cast<std::size_t>(AddressTable::kMaxAddresses));
    EXPECT_EQ(table.Others().count, 5u);
    // The overflow row starts with the first address that did not fit, the one with index
    // kMaxAddresses, not with the table's first report.
    EXPECT_EQ(table.Others().first, kNoon + std::chrono::milliseconds(AddressTable::kMaxAddresses));
}

TEST(Summary, SortsByCountAndShowsTheRest)
{
    AddressTable table;
    Message rare{"/rare", ",i", {{'i', 3.0f, ""}}};
    Message often{"/often", ",s", {{'s', 0.0f, "x\"y"}}};
    table.Record(rare.Report(), kNoon);
    // Eleven reports 100 ms apart span one second, from 0 to 1000 ms. The rate counts the ten
    // gaps, so it is 10.0 and not 11. The single report of /rare has no span, hence "-" in the
    // text and null in the JSON.
    for (int i = 0; i < 11; ++i) table.Record(often.Report(), kNoon + i * 100ms);

    std::string text = SummaryText(table, OutputStyle::Text);
    std::vector<std::string> lines;
    // Only text that ends in a newline becomes a line, so the last row must be terminated too.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0], "summary addresses=2 rest=0");
    // The frequent address comes first although it was recorded second. The quote inside its
    // argument is escaped with a backslash, so it cannot be taken for the end of the string.
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"( +11 \S+ \S+ +10\.0 /often ,s "x\\"y")")))
        << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"( +1 \S+ \S+ +- /rare ,i 3)"))) << lines[3];

    nlohmann::json json = nlohmann::json::parse(SummaryText(table, OutputStyle::Json));
    ASSERT_EQ(json["summary"].size(), 2u);
    EXPECT_EQ(json["summary"][0]["address"], "/often");
    EXPECT_EQ(json["summary"][0]["count"], 11);
    EXPECT_EQ(json["summary"][0]["first"], "2026-12-24T12:00:00.000Z");
    EXPECT_EQ(json["summary"][0]["last"], "2026-12-24T12:00:01.000Z");
    EXPECT_DOUBLE_EQ(json["summary"][0]["rate"].get<double>(), 10.0);
    EXPECT_EQ(json["summary"][0]["args"], nlohmann::json::array({"x\"y"}));
    EXPECT_TRUE(json["summary"][1]["rate"].is_null());
    EXPECT_EQ(json["rest"]["count"], 0);
}

// The feed's clock, moved on by the test.
WebFeed::Clock::time_point feedNow = WebFeed::Clock::time_point{} + 1h;
// The feed is given this function as its clock, so adding to `feedNow` moves its time on at once,
// without sleeping.
WebFeed::Clock::time_point FeedNow() { return feedNow; }

TEST(WebFeedTest, HandsOverChangedRowsAndTheLastLinesOncePerPeriod)
{
    AddressTable table;
    WebFeed feed(FeedNow);
    WebBatch batch;
    Message fader{"/mixer/fader", ",ff", {{'f', 0.5f, ""}, {'f', 2.0f, ""}}};
    // Record's result ties each line to its table row. All 250 reports share one address, so they
    // make 250 lines but a single changed row.
    for (int i = 0; i < 250; ++i)
        feed.AddLine(table.Record(fader.Report(), kNoon), "line " + std::to_string(i));
    EXPECT_FALSE(feed.Take(batch)) << "nothing handed over yet";

    // The first Publish hands over at once, with no period to wait for. The counts are passed
    // along as given; the first of them is the datagrams.
    feed.Publish(table, {4, 1, 250, 0, 0});
    ASSERT_TRUE(feed.Take(batch));
    ASSERT_EQ(batch.rows.size(), 1u);
    EXPECT_STREQ(batch.rows[0].address, "/mixer/fader");
    EXPECT_STREQ(batch.rows[0].arguments, ",ff 0.5 2");
    EXPECT_EQ(batch.rows[0].count, 250u);
    EXPECT_EQ(batch.rows[0].valueCount, 2);
    std::vector<std::string> lines;
    batch.ForEachLine([&](const WebLine& line) { lines.push_back(line.text); });
    // A batch holds the last kLines lines: of 250, the oldest 50 are dropped and counted as
    // skipped, leaving 50 to 249 in order.
    ASSERT_EQ(lines.size(), WebBatch::kLines);
    EXPECT_EQ(lines.front(), "line 50");
    EXPECT_EQ(lines.back(), "line 249");
    EXPECT_EQ(batch.linesSkipped, 50u);
    EXPECT_EQ(batch.counts.datagrams, 4u);

    // Within the period nothing more is handed over; after it, only what changed.
    feed.AddLine(-1, "text line");
    // The clock has not moved since the last hand-over, so this gives nothing, but the new line
    // must stay waiting for a later one.
    feed.Publish(table, {5, 1, 251, 0, 0});
    EXPECT_FALSE(feed.Take(batch));
    // One nanosecond short of the period is still too early; the next nanosecond reaches it
    // exactly, and that is enough.
    feedNow += WebFeed::kPeriod - 1ns;
    feed.Publish(table, {5, 1, 251, 0, 0});
    EXPECT_FALSE(feed.Take(batch));
    feedNow += 1ns;
    feed.Publish(table, {5, 1, 251, 0, 0});
    ASSERT_TRUE(feed.Take(batch));
    // Nothing was recorded since the last hand-over, so no row is sent again, and the earlier
    // lines do not come back either. The one line left belongs to no row, which -1 marks.
    EXPECT_TRUE(batch.rows.empty());
    ASSERT_EQ(batch.lineCount, 1u);
    batch.ForEachLine([](const WebLine& line) {
        EXPECT_STREQ(line.text, "text line");
        EXPECT_EQ(line.row, -1);
    });
}

}  // namespace
}  // namespace vantrel::app
