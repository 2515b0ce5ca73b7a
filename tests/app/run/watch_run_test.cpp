// `vantrel run --filter, --time, --summary` as a child process fed by liblo:
// what shows, what is counted as filtered, the times on each line and the
// table at exit. Every child is bounded by --seconds and killed when its test
// fails; every port is one the system gave.
#include "child_process.h"
#include "udp_peer.h"
#include "test_ports.h"

#include <gtest/gtest.h>
#include <lo/lo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <memory>
#include <regex>

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The program's line once its receiver is bound.
std::string Ready(int port)
{
    return "vantrel: receiving OSC on 0.0.0.0:" + std::to_string(port) + " (UDP); Ctrl-C stops";
}

// The port is chosen in SetUp, so a test can use it without a running child. Otherwise the order
// is Start, then Target, then the Send calls: the address needs the port, and a packet sent before
// the receiver is bound is lost.
class WatchRun : public testing::Test {
protected:
    void SetUp() override
    {
        port = FreeUdpPort();
        ASSERT_NE(port, 0);
    }
    void TearDown() override { lo_address_free(target); }

    void Start(std::vector<std::string> more)
    {
        std::vector<std::string> arguments = {"run",       "--port", std::to_string(port),
                                              "--seconds", "30",     "--quiet"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        child = std::make_unique<ChildProcess>(VANTREL_PROGRAM, arguments);
        ASSERT_TRUE(child->Started());
        ASSERT_TRUE(child->WaitForStderr(Ready(port), 10s, stderrLines)) << "receiver not ready";
    }

    void Send(const char* path, int value) { ASSERT_GT(lo_send(target, path, "i", value), 0); }

    // A bundle of one message, due `delay` seconds from now (none: immediately).
    void SendBundle(const char* path, std::optional<double> delay)
    {
        lo_timetag when = LO_TT_IMMEDIATE;
        if (delay) {
            lo_timetag_now(&when);
            // An OSC time has whole seconds and a fraction counted in 1/4294967296 s, so half a
            // second is 2147483648. Adding in one double lets the carry take care of itself: x.90
            // plus 0.25 gives second x+1 and fraction .15. A negative delay borrows in the same
            // way. At this size a double resolves about half a microsecond.
            double due = when.sec + when.frac / 4294967296.0 + *delay;
            when.sec = static_cast<std::uint32_t>(due);
            when.frac = static_cast<std::uint32_t>((due - when.sec) * 4294967296.0);
        }
        lo_bundle bundle = lo_bundle_new(when);
        lo_message message = lo_message_new();
        lo_message_add_int32(message, 1);
        lo_bundle_add_message(bundle, path, message);
        ASSERT_GT(lo_send_bundle(target, bundle), 0);
        // Frees the message along with the bundle, so the message gets no free of its own.
        lo_bundle_free_recursive(bundle);
    }

    // Stops the program; its stderr lines after the ready line.
    std::vector<std::string> Stop()
    {
        child->Signal(SIGINT);
        EXPECT_EQ(child->Wait(10s), 0);
        // Read after the exit, so the summary and stats lines written on the way out are included.
        return child->RemainingStderr();
    }

    int port = 0;
    lo_address target = nullptr;
    std::unique_ptr<ChildProcess> child;
    std::vector<std::string> stderrLines;

    void Target() { target = lo_address_new("127.0.0.1", std::to_string(port).c_str()); }
};

TEST_F(WatchRun, FilterShowsWhatAnyPatternMatchesAndCountsTheRest)
{
    Start({"--filter", "/mixer/*", "--filter", "//go", "--stats"});
    Target();
    // Of the five, /mixer/fader and /mixer/mute match the first pattern and /cue/3/go the second.
    // /mixer/fader/1 has one part more than * covers, and /cue/3/stop ends in another name. That
    // gives the messages=3 and filtered=2 of the stats line, with datagrams=5 counting them all.
    const char* sent[] = {"/mixer/fader", "/mixer/fader/1", "/cue/3/go", "/cue/3/stop", "/mixer/mute"};
    for (const char* path : sent) Send(path, 1);
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        auto line = child->StdoutLine(5s);
        ASSERT_TRUE(line);
        // Cuts off the sender up to the first space, since its port can differ from run to run.
        shown.push_back(line->substr(line->find(' ') + 1));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"/mixer/fader ,i 1", "/cue/3/go ,i 1", "/mixer/mute ,i 1"}));
    std::vector<std::string> rest = Stop();
    ASSERT_FALSE(rest.empty());
    EXPECT_TRUE(std::regex_match(
        rest.back(),
        std::regex(R"(stats cycles=\d+ datagrams=5 messages=3 refusals=0 dropped=0 filtered=2 too_long=0)")))
        << rest.back();
}

TEST_F(WatchRun, AnUnbalancedPatternIsRefusedAtStartUp)
{
    // Start is not used, as it waits for a receiver line that must not come: the single stderr
    // line expected below is the refusal.
    ChildProcess refused(VANTREL_PROGRAM,
                         {"run", "--port", std::to_string(port), "--seconds", "5", "--filter", "/mixer/[12"});
    ASSERT_TRUE(refused.Started());
    EXPECT_EQ(refused.Wait(10s), 2);
    std::vector<std::string> lines = refused.RemainingStderr();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/mixer/[12: unbalanced [: no ] in the same part"), std::string::npos)
        << lines[0];
    EXPECT_EQ(refused.RemainingStdout(), std::vector<std::string>{});
}

TEST_F(WatchRun, TimeGivesTheArrivalAndABundlesDueTime)
{
    Start({"--time", "--json"});
    Target();
    Send("/single", 1);
    // Sent ahead of /now but due after it. The lines are expected in the order of sending, so a
    // bundle is shown on arrival and not held until its time.
    SendBundle("/later", 0.25);
    SendBundle("/now", std::nullopt);
    std::vector<json> lines;
    for (int i = 0; i < 3; ++i) {
        auto line = child->StdoutLine(5s);
        ASSERT_TRUE(line);
        lines.push_back(json::parse(*line));
    }
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const json& line : lines)
        EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), iso)) << line;
    EXPECT_FALSE(lines[0].contains("due")) << lines[0];
    EXPECT_EQ(lines[1]["address"], "/later");
    // What the decoder reports: the time left when it walked the bundle, a little under 0.25 s.
    double due = lines[1]["due"].get<double>();
    EXPECT_LE(due, 0.25);
    EXPECT_GT(due, 0.0);
    // An immediate bundle has a due of 0, while a single message has no due at all.
    EXPECT_EQ(lines[2]["due"], 0);
    Stop();
}

TEST_F(WatchRun, TimeInTextIsLocalTimeAndDueInSeconds)
{
    Start({"--time"});
    Target();
    SendBundle("/now", std::nullopt);
    SendBundle("/past", -2.0);
    auto now = child->StdoutLine(5s);
    auto past = child->StdoutLine(5s);
    ASSERT_TRUE(now && past);
    EXPECT_TRUE(std::regex_match(
        *now, std::regex(R"(\d\d:\d\d:\d\d\.\d{3} 127\.0\.0\.1:\d+ /now ,i 1 sent immediately due now)")))
        << *now;
    // The due time is worked out after the packet was sent, so the figure lies a little beyond -2:
    // 40 ms later reads -2.040s. The pattern holds as long as less than a second passes.
    EXPECT_TRUE(std::regex_match(
        *past,
        std::regex(
            R"(\d\d:\d\d:\d\d\.\d{3} 127\.0\.0\.1:\d+ /past ,i 1 sent \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z due -2\.\d{3}s)")))
        << *past;
    Stop();
}

TEST_F(WatchRun, SummaryAtExitListsTheAddressesMostFrequentFirst)
{
    Start({"--summary", "--json", "--filter", "/s/*", "--stats"});
    Target();
    // The values are 0, 1 and 2, so args of [2] in the summary shows that the last arguments are
    // kept.
    for (int i = 0; i < 3; ++i) Send("/s/often", i);
    Send("/s/rare", 9);
    Send("/other", 1);
    // Three lines plus one; /other is filtered and gives none.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(child->StdoutLine(5s));
    std::vector<std::string> rest = Stop();
    ASSERT_GE(rest.size(), 2u);
    // With --stats the summary is the last line but one; the size check above keeps the index
    // valid.
    json summary = json::parse(rest[rest.size() - 2]);
    ASSERT_EQ(summary["summary"].size(), 2u) << summary;
    EXPECT_EQ(summary["summary"][0]["address"], "/s/often");
    EXPECT_EQ(summary["summary"][0]["count"], 3);
    EXPECT_EQ(summary["summary"][0]["args"], json::array({2}));
    EXPECT_EQ(summary["summary"][1]["address"], "/s/rare");
    EXPECT_EQ(summary["rest"]["count"], 0);
    EXPECT_EQ(rest.back().rfind("stats ", 0), 0u) << "the stats line comes last";
}

// A message the decoder does not understand is filtered and counted by the
// address it came with, not by the decoder's NOT UNDERSTOOD.
TEST_F(WatchRun, AMessageNotUnderstoodGoesByTheAddressItCameWith)
{
    Start({"--summary", "--json", "--filter", "/toggle/*"});
    Target();
    // The T tag carries no data, so lo_send gets no value after it.
    for (const char* path : {"/toggle/1", "/toggle/2", "/other"}) ASSERT_GT(lo_send(target, path, "T"), 0);
    for (const char* path : {"/toggle/1", "/toggle/2"}) {
        auto line = child->StdoutLine(5s);
        ASSERT_TRUE(line);
        EXPECT_EQ(json::parse(*line)["received"]["address"], path);
    }
    std::vector<std::string> rest = Stop();
    ASSERT_FALSE(rest.empty());
    // No --stats here, so the summary is the last line.
    json summary = json::parse(rest.back());
    ASSERT_EQ(summary["summary"].size(), 2u) << summary;
    EXPECT_EQ(summary["summary"][0]["address"], "/toggle/1");
    EXPECT_EQ(summary["summary"][1]["address"], "/toggle/2");
}

}  // namespace
}  // namespace vantrel::test
