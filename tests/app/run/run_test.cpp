// `vantrel run` as a child process, for what takes one: its stdout, its exit
// codes, SIGINT and SIGTERM. Fed with liblo as a real OSC peer; each child is
// bounded by --seconds and killed when its test fails. What the default tree
// shows for each packet and mode is default_tree_test.cpp's, in process.
#include "child_process.h"
#include "osc_peer.h"
#include "test_ports.h"
#include "udp_peer.h"

#include <gtest/gtest.h>
#include <lo/lo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <functional>
#include <limits>
#include <memory>
#include <regex>

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// What the program writes once its receiver is bound.
std::string Receiving(int port, const std::string& what = "OSC")
{
    return "vantrel: receiving " + what + " on 0.0.0.0:" + std::to_string(port) + " (UDP); Ctrl-C stops";
}

// A test calls Start or StartJson, sends packets, reads the lines it expects, then calls Stop.
// stderrLines fills in two parts: the lines up to the receiver's come from Start, the others from
// Stop, so Logged sees the whole log only after Stop.
class RunProgram : public testing::Test {
protected:
    // Starts `vantrel run` with `arguments` and waits until its receiver on
    // `port` is bound.
    void Start(std::vector<std::string> arguments, int port, const std::string& what = "OSC")
    {
        // Stop needs this later: without --quiet the plug-in's destructor line must appear, with
        // it the line must be absent.
        quiet = std::find(arguments.begin(), arguments.end(), "--quiet") != arguments.end();
        arguments.insert(arguments.begin(), "run");
        child = std::make_unique<ChildProcess>(VANTREL_PROGRAM, arguments);
        ASSERT_TRUE(child->Started());
        // A UDP packet sent before the socket is bound is lost and nobody sends it again, so no
        // test may send until this line has come. ASSERT macros leave the function with a plain
        // return, which is why Start returns void.
        ASSERT_TRUE(child->WaitForStderr(Receiving(port, what), 10s, stderrLines)) << "receiver not ready";
    }

    void StartJson(int port, std::vector<std::string> more = {}, const std::string& what = "OSC")
    {
        std::vector<std::string> arguments = {"--port", std::to_string(port), "--json", "--seconds", "30",
                                              "--quiet"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        Start(arguments, port, what);
    }

    // The next stdout line as JSON (null when none came in time or it is no JSON).
    json NextObject()
    {
        auto line = child->StdoutLine(5s);
        if (!line) return nullptr;
        // With exceptions turned off, text that is no JSON gives a discarded value instead of a
        // throw. Like the null of a timeout, it fails the is_object() check that callers make
        // first.
        return json::parse(*line, nullptr, false);
    }

    // Stops the program with `signal`: exit 0, no stdout line left over, the
    // receiver destroyed (its line hidden by --quiet).
    void Stop(int signal)
    {
        child->Signal(signal);
        // The exit is awaited before the output is read, so the rest of stdout and stderr is
        // complete. A test must have read every line it expects by now, as a single one left over
        // fails the next check.
        EXPECT_EQ(child->Wait(10s), 0);
        EXPECT_EQ(child->RemainingStdout(), std::vector<std::string>{});
        auto rest = child->RemainingStderr();
        stderrLines.insert(stderrLines.end(), rest.begin(), rest.end());
        EXPECT_EQ(Logged("message Wirecatch: destructor call ..."), !quiet);
    }

    bool Logged(const std::string& line) const
    {
        return std::find(stderrLines.begin(), stderrLines.end(), line) != stderrLines.end();
    }

    std::unique_ptr<ChildProcess> child;
    std::vector<std::string> stderrLines;
    bool quiet = false;
};

void ExpectMessage(const json& line, const std::string& from, const char* address, const char* types,
                   const json& args)
{
    // Indexing a const json by key needs an object that has the key, so anything else has to stop
    // here. The cycle is checked by type alone, since its number depends on when the packet came
    // in.
    ASSERT_TRUE(line.is_object()) << line;
    EXPECT_TRUE(line["cycle"].is_number_integer()) << line;
    EXPECT_EQ(line["from"], from);
    EXPECT_EQ(line["address"], address);
    EXPECT_EQ(line["types"], types);
    EXPECT_EQ(line["args"], args);
}

TEST_F(RunProgram, AMessageAndBundlesOfOneAndThreeGiveExactlyFiveLines)
{
    const int port = FreeUdpPort();
    StartJson(port);
    OscPeer peer(port);
    const std::string from = "127.0.0.1:" + std::to_string(peer.Port());
    ASSERT_TRUE(peer.Send("/foo", Message("isf", 1000, "hi", 1.5)));
    ASSERT_TRUE(peer.SendBundle({{"/one", Message("i", -7)}}));
    // One single message, a bundle of one and this bundle of three make 1 + 1 + 3 = 5 lines. Stop
    // then proves there is no sixth, because it accepts no unread stdout.
    ASSERT_TRUE(peer.SendBundle({{"/a", Message("f", std::numeric_limits<double>::infinity())},
                                 {"/cue/go", Message("")},
                                 {"/c", Message("ss", "\xff", "two\nlines")}}));

    // 1.5 has an exact binary form, so it comes back from a 32-bit float unchanged and can be
    // compared for equality; 0.1 would not.
    ExpectMessage(NextObject(), from, "/foo", ",isf", json::array({1000, "hi", 1.5}));
    ExpectMessage(NextObject(), from, "/one", ",i", json::array({-7}));
    // JSON has no number for infinity, so the value is expected as a string.
    ExpectMessage(NextObject(), from, "/a", ",f", json::array({"inf"}));
    ExpectMessage(NextObject(), from, "/cue/go", ",", json::array());
    // A byte that is not UTF-8 stands for its Latin-1 character; a line end stays inside the string.
    ExpectMessage(NextObject(), from, "/c", ",ss", json::array({"\xc3\xbf", "two\nlines"}));
    Stop(SIGTERM);
    EXPECT_TRUE(std::none_of(stderrLines.begin(), stderrLines.end(),
                             [](const std::string& l) { return l.rfind("banner", 0) == 0; }));
}

struct NotUnderstoodCase {
    const char* address;
    const char* types;
    std::function<void(lo_message)> add;  // the arguments, with liblo
    const char* hint;
    // The braces in the table build JSON arrays: {true} is [true], and the blob's extra pair puts
    // an object inside the array.
    json sent;         // the arguments as sent
    // -1 means that the expected object has no misread key at all. Only the ,hi case sets it,
    // where a tag the decoder reads follows one it does not.
    int misread = -1;  // the tree's first value read from the wrong bytes
};

// A tag the decoder does not read: its channels say NOT UNDERSTOOD, the line
// also says what came and what to send instead.
TEST_F(RunProgram, NotUnderstoodMessagesShowTheirOwnAddressAndTypeTags)
{
    // Three bytes fill one base64 group, which is why the expected text AQID is four characters
    // without padding. The array must outlive the table, whose blob case holds a reference to it.
    const unsigned char blob[] = {1, 2, 3};
    const NotUnderstoodCase cases[] = {
        {"/toggle/1",
         ",T",
         [](lo_message m) { lo_message_add_true(m); },
         "send the toggle as a float",
         {true}},
        {"/blob",
         ",b",
         [&](lo_message m) {
             lo_blob b = lo_blob_new(sizeof blob, blob);
             // liblo copies the blob into the message, so it can be freed right after.
             lo_message_add_blob(m, b);
             lo_blob_free(b);
         },
         "send the blob's content as a string or as numbers",
         {{{"base64", "AQID"}, {"length", 3}}}},
        {"/double",
         ",d",
         [](lo_message m) { lo_message_add_double(m, 0.125); },
         "send the double as a float",
         {0.125}},
        {"/big/count",
         ",hi",
         [](lo_message m) {
             lo_message_add_int64(m, 1LL << 40);
             lo_message_add_int32(m, 7);
         },
         "send the 64-bit integer as a 32-bit one (i)",
         {1LL << 40, 7},
         0},
    };
    const int port = FreeUdpPort();
    StartJson(port);
    OscPeer peer(port);
    // All four are sent before any is read; the second loop walks the same table, so the lines
    // must come in the order of sending.
    for (const NotUnderstoodCase& c : cases) {
        lo_message message = lo_message_new();
        c.add(message);
        ASSERT_TRUE(peer.Send(c.address, message));
    }
    for (const NotUnderstoodCase& c : cases) {
        SCOPED_TRACE(c.address);
        json line = NextObject();
        ASSERT_TRUE(line.is_object()) << line;
        EXPECT_EQ(line["address"], "NOT UNDERSTOOD");
        EXPECT_EQ(line["types"], c.types);
        json received = {{"address", c.address},
                         {"types", c.types},
                         {"args", c.sent},
                         {"hint", std::string("the decoder reads i, f and s only; ") + c.hint}};
        if (c.misread >= 0) received["misread"] = c.misread;
        // The whole object is compared, so an extra key fails too: a misread in a case that
        // expects none would show here.
        EXPECT_EQ(line["received"], received);
    }
    Stop(SIGTERM);
    // The plug-in's own lines while running stay under --quiet.
    EXPECT_TRUE(Logged("message Tagsifter: unknown Type Tag = T"));
}

TEST_F(RunProgram, TextLinesAndBannersWithoutQuiet)
{
    const int port = FreeUdpPort();
    Start({"--port", std::to_string(port), "--seconds", "30"}, port);
    OscPeer peer(port);
    ASSERT_TRUE(peer.Send("/foo", Message("isf", 1000, "hi", 1.5)));
    ASSERT_TRUE(peer.Send("/q\"\x01", Message("s", "a\\b")));
    const std::string from = "127.0.0.1:" + std::to_string(peer.Port());
    EXPECT_EQ(child->StdoutLine(5s), from + R"( /foo ,isf 1000 "hi" 1.5)");
    EXPECT_EQ(child->StdoutLine(5s), from + R"( /q\"\u0001 ,s "a\\b")");
    Stop(SIGTERM);
    EXPECT_TRUE(Logged("banner Plug-in Wirecatch"));
    EXPECT_TRUE(Logged("message Wirecatch: Port = " + std::to_string(port)));
}

struct OptionCase {
    std::vector<std::string> arguments;
    std::string shown;  // the one stderr line
};

TEST(RunOptions, EachMistakeIsNamedInOneLineWithExitCodeTwo)
{
    // Some cases pin down which mistake is named. Both --bogus 1 and --bogus=1 show the option
    // without its value. A bare number gets the --port hint, another missing file does not. With
    // two files the second is the one reported. --stats is an option of run but not of save, so
    // options are checked per command.
    const OptionCase cases[] = {
        {{"run", "--bogus", "1"}, "vantrel: unknown option --bogus (see vantrel help run)"},
        {{"run", "--bogus=1"}, "vantrel: unknown option --bogus (see vantrel help run)"},
        {{"run", "-p", "9000"}, "vantrel: unknown option -p (see vantrel help run)"},
        {{"run", "9000"},
         "vantrel: the project file 9000 does not exist (to receive on port 9000, use --port 9000)"},
        {{"run", "no-such.json"}, "vantrel: the project file no-such.json does not exist"},
        {{"run", "a.json", "b.json"}, "vantrel: unexpected argument b.json (see vantrel help run)"},
        {{"save", "a.json", "--stats"}, "vantrel: unknown option --stats (see vantrel help save)"},
        {{"run", "--port"}, "vantrel: --port needs a value (see --help)"},
        {{"run", "--port", "70000"}, "vantrel: --port: Value 70000 not in range 1 to 65535 (see --help)"},
        {{"run", "--rate", "nan"}, "vantrel: --rate: Value nan not a number from 0 to 1000000 (see --help)"},
        {{"fly"},
         "vantrel: unknown command fly (the commands are run, tap, replay, save and modules; see vantrel "
         "--help)"},
        {{"help", "fly"},
         "vantrel: unknown command fly (the commands are run, tap, replay, save and modules; see vantrel "
         "--help)"},
        {{}, "vantrel: a command is needed: run, tap, replay, save or modules (see vantrel --help)"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.shown);
        ChildProcess child(VANTREL_PROGRAM, c.arguments);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(10s), 2);
        EXPECT_EQ(child.RemainingStdout(), std::vector<std::string>{});
        EXPECT_EQ(child.RemainingStderr(), std::vector<std::string>{c.shown});
    }
}

// The whole stdout of `vantrel arguments...`, which must exit 0 and write nothing on stderr.
std::vector<std::string> Output(const std::vector<std::string>& arguments)
{
    ChildProcess child(VANTREL_PROGRAM, arguments);
    // EXPECT, not ASSERT, because ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(10s), 0);
    EXPECT_EQ(child.RemainingStderr(), std::vector<std::string>{});
    return child.RemainingStdout();
}

bool Contains(const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

TEST(RunOptions, HelpCommandAndVersion)
{
    EXPECT_EQ(Output({"help"}), Output({"--help"}));
    const std::vector<std::string> run = Output({"help", "run"});
    EXPECT_EQ(run, Output({"run", "--help"}));
    EXPECT_TRUE(
        Contains(run, "Ctrl-C (or SIGTERM, SIGHUP) stops the run; so does closing what reads its output."));
    EXPECT_TRUE(Contains(run, "  127.0.0.1:50123 /mixer/fader ,ifs 3 0.75 \"strings\""));
    EXPECT_TRUE(
        Contains(run, "  --rate HZ                   Cycles per second, 0 back to back (default 1000)"));
    EXPECT_TRUE(std::any_of(run.begin(), run.end(),
                            [](const std::string& l) { return l.rfind("Exit codes: 0", 0) == 0; }));
    const std::vector<std::string> version = Output({"--version"});
    ASSERT_EQ(version.size(), 1u);
    // regex_match needs the whole line to fit. The day takes one or two digits after exactly one
    // space, so a one-digit day must not be padded with a second space.
    EXPECT_TRUE(std::regex_match(
        version[0], std::regex("vantrel \\d+\\.\\d+\\.\\d+, built [A-Z][a-z]{2} \\d{1,2} \\d{4}")))
        << version[0];
}

TEST(RunBounds, CyclesAndSecondsEndTheRunWithExitCodeZero)
{
    // Neither case sends a signal; the child has to end by itself. The first does 200 cycles back
    // to back, the second stops by time at the default rate.
    const std::vector<std::vector<std::string>> cases = {
        {"run", "--port", std::to_string(FreeUdpPort()), "--cycles", "200", "--rate", "0", "--quiet"},
        {"run", "--port", std::to_string(FreeUdpPort()), "--seconds", "0.3", "--quiet"},
    };
    for (const auto& arguments : cases) {
        ChildProcess child(VANTREL_PROGRAM, arguments);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(20s), 0);
        auto errors = child.RemainingStderr();
        // arguments[2] is the port, so each case must keep run, --port and the number in front.
        // The receiver's line is expected although both runs are quiet.
        EXPECT_NE(std::find(errors.begin(), errors.end(), Receiving(std::stoi(arguments[2]))), errors.end());
    }
}

// A host name for --ip is resolved (the plug-in takes dotted IPv4 text), and
// what it resolved to is said.
TEST(RunBounds, AHostNameForIpIsResolvedAndSaid)
{
    const int port = FreeUdpPort();
    ChildProcess child(VANTREL_PROGRAM, {"run", "--ip", "localhost", "--port", std::to_string(port),
                                         "--cycles", "1", "--quiet"});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(20s), 0);
    const std::vector<std::string> errors = child.RemainingStderr();
    // Stops the test before errors[0] is read from a list that may be empty; two lines are needed,
    // the resolved address and the receiver's.
    ASSERT_GE(errors.size(), 2u) << testing::PrintToString(errors);
    EXPECT_EQ(errors[0], "vantrel: localhost is 127.0.0.1");
    EXPECT_NE(
        std::find(errors.begin(), errors.end(),
                  "vantrel: receiving OSC on 127.0.0.1:" + std::to_string(port) + " (UDP); Ctrl-C stops"),
        errors.end())
        << testing::PrintToString(errors);
}

TEST(RunBounds, APortInUseWithKeepGoingRunsOnAndQuietHidesOnlyTheSetUpLines)
{
    const int port = FreeUdpPort();
    // The holder has to take the port before the child starts, and it stays in scope to the end of
    // the test, so the port is in use for the child's whole run.
    UdpPeer holder(port);
    ASSERT_TRUE(holder.Bound());
    ChildProcess child(VANTREL_PROGRAM,
                       {"run", "--port", std::to_string(port), "--seconds", "1", "--quiet", "--keep-going"});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(20s), 0);
    auto errors = child.RemainingStderr();
    auto has = [&](const std::string& line) {
        return std::find(errors.begin(), errors.end(), line) != errors.end();
    };
    EXPECT_TRUE(has("vantrel: cannot receive on 0.0.0.0:" + std::to_string(port) +
                    ": the port is in use by another program (Winsock 10048); choose another with --port"));
    // Written in the first cycle: a set-up line.
    EXPECT_FALSE(has("message Wirecatch: bind failed: -10048"));
    // Written at the evaluation after the failed one, while running: the cycle went on.
    EXPECT_TRUE(has("message Wirecatch: socket failed -10048"));
}

}  // namespace
}  // namespace vantrel::test
