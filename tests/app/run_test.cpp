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
#include <limits>
#include <memory>

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const char* const kReady = "message Wirecatch: socketsetup OK.";

class RunProgram : public testing::Test {
protected:
    // Starts `vantrel run` with `arguments` and waits until its receiver is bound.
    void Start(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "run");
        child = std::make_unique<ChildProcess>(VANTREL_PROGRAM, arguments);
        ASSERT_TRUE(child->Started());
        ASSERT_TRUE(child->WaitForStderr(kReady, 10s, stderrLines)) << "receiver not ready";
    }

    void StartJson(int port, std::vector<std::string> more = {})
    {
        std::vector<std::string> arguments = {"--port", std::to_string(port), "--json",
                                              "--seconds", "30", "--quiet"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        Start(arguments);
    }

    // The next stdout line as JSON (null when none came in time or it is no JSON).
    json NextObject()
    {
        auto line = child->StdoutLine(5s);
        if (!line) return nullptr;
        // With exceptions switched off, text that is not JSON gives a discarded value. It is no
        // object, so the callers' is_object check fails the test with a message instead of an
        // exception ending it.
        return json::parse(*line, nullptr, false);
    }

    // Stops the program with `signal`: exit 0, no stdout line left over, the
    // receiver destroyed.
    void Stop(int signal)
    {
        child->Signal(signal);
        EXPECT_EQ(child->Wait(10s), 0);
        EXPECT_EQ(child->RemainingStdout(), std::vector<std::string>{});
        auto rest = child->RemainingStderr();
        stderrLines.insert(stderrLines.end(), rest.begin(), rest.end());
        EXPECT_TRUE(Logged("message Wirecatch: destructor call ..."));
    }

    // Matches whole lines only, and only among those gathered so far.
    bool Logged(const std::string& line) const
    {
        return std::find(stderrLines.begin(), stderrLines.end(), line) != stderrLines.end();
    }

    std::unique_ptr<ChildProcess> child;
    std::vector<std::string> stderrLines;
};

void ExpectMessage(const json& line, const std::string& from, const char* address, const char* types,
                   const json& args)
{
    // Leaves this helper at once when no usable line came, because looking up a key in a JSON
    // value that is not an object throws.
    ASSERT_TRUE(line.is_object()) << line;
    // Only the kind of value is checked, since the cycle in which a packet arrives depends on
    // timing.
    EXPECT_TRUE(line["cycle"].is_number_integer()) << line;
    EXPECT_EQ(line["from"], from);
    EXPECT_EQ(line["address"], address);
    EXPECT_EQ(line["types"], types);
    EXPECT_EQ(line["args"], args);
}

// Three datagrams carry 1 + 1 + 3 messages, and each message must give its own line, in the order
// sent and, within a bundle, in the bundle's order. Stop then proves that there is no sixth.
TEST_F(RunProgram, AMessageAndBundlesOfOneAndThreeGiveExactlyFiveLines)
{
    const int port = FreeUdpPort();
    StartJson(port);
    OscPeer peer(port);
    const std::string from = "127.0.0.1:" + std::to_string(peer.Port());
    ASSERT_TRUE(peer.Send("/foo", Message("isf", 1000, "hi", 1.5)));
    ASSERT_TRUE(peer.SendBundle({{"/one", Message("i", -7)}}));
    ASSERT_TRUE(peer.SendBundle({{"/a", Message("f", std::numeric_limits<double>::infinity())},
                                 {"/cue/go", Message("")},
                                 {"/c", Message("ss", "\xff", "two\nlines")}}));

    ExpectMessage(NextObject(), from, "/foo", ",isf", json::array({1000, "hi", 1.5}));
    ExpectMessage(NextObject(), from, "/one", ",i", json::array({-7}));
    // JSON has no number for infinity, so the float arrives as the string "inf".
    ExpectMessage(NextObject(), from, "/a", ",f", json::array({"inf"}));
    ExpectMessage(NextObject(), from, "/cue/go", ",", json::array());
    // A byte that is not UTF-8 stands for its Latin-1 character; a line end stays inside the string.
    ExpectMessage(NextObject(), from, "/c", ",ss", json::array({"\xc3\xbf", "two\nlines"}));
    Stop(SIGTERM);
    // rfind with position 0 can only match at the start, so this says that no gathered line begins
    // with "banner": --quiet hides them.
    EXPECT_TRUE(std::none_of(stderrLines.begin(), stderrLines.end(),
                             [](const std::string& l) { return l.rfind("banner", 0) == 0; }));
}

TEST_F(RunProgram, TextLinesAndBannersWithoutQuiet)
{
    const int port = FreeUdpPort();
    Start({"--port", std::to_string(port), "--seconds", "30"});
    OscPeer peer(port);
    ASSERT_TRUE(peer.Send("/foo", Message("isf", 1000, "hi", 1.5)));
    ASSERT_TRUE(peer.Send("/q\"\x01", Message("s", "a\\b")));
    const std::string from = "127.0.0.1:" + std::to_string(peer.Port());
    EXPECT_EQ(child->StdoutLine(5s), from + R"( /foo ,isf 1000 "hi" 1.5)");
    EXPECT_EQ(child->StdoutLine(5s), from + R"( /q\"\u0001 ,s "a\\b")");
    Stop(SIGINT);
    EXPECT_TRUE(Logged("banner Plug-in Wirecatch"));
    EXPECT_TRUE(Logged("message Wirecatch: Port = " + std::to_string(port)));
}

TEST(RunOptions, BadOptionsGiveOneLineAndExitCodeTwo)
{
    const std::vector<std::vector<std::string>> cases = {
        {"run", "--port", "70000"}, {"run", "--port", "abc"}, {"run", "--mode", "9"},
        {"run", "--bogus"},         {"fly"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        ChildProcess child(VANTREL_PROGRAM, arguments);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(10s), 2);
        EXPECT_EQ(child.RemainingStdout(), std::vector<std::string>{});
        auto errors = child.RemainingStderr();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("vantrel: ", 0), 0u) << errors[0];
    }
}

TEST(RunBounds, CyclesAndSecondsEndTheRunWithExitCodeZero)
{
    const std::vector<std::vector<std::string>> cases = {
        {"run", "--port", std::to_string(FreeUdpPort()), "--cycles", "200", "--rate", "0", "--quiet"},
        {"run", "--port", std::to_string(FreeUdpPort()), "--seconds", "0.3", "--quiet"},
    };
    for (const auto& arguments : cases) {
        ChildProcess child(VANTREL_PROGRAM, arguments);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(20s), 0);
        auto errors = child.RemainingStderr();
        EXPECT_NE(std::find(errors.begin(), errors.end(), kReady), errors.end());
    }
}

TEST(RunBounds, APortInUseShowsTheReceiversLineAndTheRunGoesOn)
{
    const int port = FreeUdpPort();
    UdpPeer holder(port);
    ASSERT_TRUE(holder.Bound());
    ChildProcess child(VANTREL_PROGRAM, {"run", "--port", std::to_string(port), "--seconds", "1", "--quiet"});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(20s), 0);
    auto errors = child.RemainingStderr();
    auto has = [&](const std::string& line) {
        return std::find(errors.begin(), errors.end(), line) != errors.end();
    };
    EXPECT_TRUE(has("message Wirecatch: bind failed: -10048"));
    // Written at the evaluation after the failed one: the cycle went on.
    EXPECT_TRUE(has("message Wirecatch: socket failed -10048"));
}

}  // namespace
}  // namespace vantrel::test
