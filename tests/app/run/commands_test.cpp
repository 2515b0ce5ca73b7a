// `vantrel run PROJECT`, `save`, `modules` and `--stats` as child processes,
// each bounded by --seconds or by its own end and killed when its test fails.
#include "child_process.h"
#include "osc_bytes.h"
#include "temp_path.h"
#include "test_ports.h"
#include "udp_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;

// What the program writes once its receiver is bound.
std::string Receiving(const std::string& ip, int port)
{
    // The tests wait for this line before they send, because a datagram sent to a port that is not
    // yet bound is lost.
    return "vantrel: receiving OSC on " + ip + ":" + std::to_string(port) + " (UDP); Ctrl-C stops";
}

// Saves a project with one port, then runs the same file twice: once as it stands and once with
// --port, which must win over the saved value. Both runs must show the same two messages.
TEST(SaveAndRun, TheSavedDefaultTreeRunsWithItsOwnPortOrTheOneGiven)
{
    const std::string path = TempPath("saved.json");
    const int savedPort = FreeUdpPort();
    const int givenPort = FreeUdpPort();
    {
        // The inner block ends the saving process before a run reads its file. The project goes to
        // the path alone, so both output streams must stay empty.
        ChildProcess save(VANTREL_PROGRAM,
                          {"save", path, "--ip", "127.0.0.1", "--port", std::to_string(savedPort)});
        ASSERT_TRUE(save.Started());
        EXPECT_EQ(save.Wait(10s), 0);
        EXPECT_EQ(save.RemainingStdout(), std::vector<std::string>{});
        EXPECT_EQ(save.RemainingStderr(), std::vector<std::string>{});
    }
    UdpPeer peer;
    ASSERT_TRUE(peer.Bound());
    for (const auto& [options, port] :
         {std::pair{std::vector<std::string>{}, savedPort},
          std::pair{std::vector<std::string>{"--port", std::to_string(givenPort)}, givenPort}}) {
        SCOPED_TRACE(port);
        // The 30 seconds are only an upper bound for a run that hangs; the SIGTERM below is what
        // normally ends it.
        std::vector<std::string> arguments = {"run", path, "--seconds", "30", "--quiet"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ChildProcess child(VANTREL_PROGRAM, arguments);
        ASSERT_TRUE(child.Started());
        std::vector<std::string> seen;
        ASSERT_TRUE(child.WaitForStderr(Receiving("127.0.0.1", port), 10s, seen));
        // One bundle must come out as two lines, in order and with the same sender. /b has no
        // arguments, so its type tags are a bare comma.
        ASSERT_TRUE(
            peer.Send(port, OscBundle({OscMessage("/saved", {1, std::string("x")}), OscMessage("/b", {})})));
        const std::string from = "127.0.0.1:" + std::to_string(peer.Port());
        EXPECT_EQ(child.StdoutLine(5s), from + " /saved ,is 1 \"x\"");
        EXPECT_EQ(child.StdoutLine(5s), from + " /b ,");
        child.Signal(SIGTERM);
        EXPECT_EQ(child.Wait(10s), 0);
        EXPECT_EQ(child.RemainingStdout(), std::vector<std::string>{});
    }
    std::filesystem::remove(path);
}

// A folder with one loadable library and three broken ones: the good one is still listed, each
// broken one gets its own line on stderr, and the exit code is 1.
TEST(Modules, NamesEachLibraryItCannotLoadAndExitsOne)
{
    ChildProcess child(VANTREL_PROGRAM, {"modules", "--plugins", HOST_TEST_MODULES});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(10s), 1);
    std::vector<std::string> listed;
    // Details are indented by two spaces, so the lines that are not indented are the file names.
    for (const std::string& line : child.RemainingStdout())
        if (line.rfind("  ", 0) != 0) listed.push_back(line);
    EXPECT_EQ(listed, std::vector<std::string>{"HostTestNode.so"});
    const std::vector<std::string> errors = child.RemainingStderr();
    const std::pair<const char*, const char*> expected[] = {
        {"vantrel: HostTestNullInit.so could not be loaded: ", "InitDLL made no instance"},
        {"vantrel: HostTestOnlyGetType.so could not be loaded: ", "does not export InitDLL"},
        {"vantrel: HostTestOnlyInitDLL.so could not be loaded: ", "does not export GetType"},
    };
    // Must be an ASSERT: the loop below indexes expected by the number of errors and would read
    // past its end if there were more.
    ASSERT_EQ(errors.size(), std::size(expected));
    for (std::size_t i = 0; i < errors.size(); ++i) {
        // A prefix test, which also fixes the order in which the libraries are reported.
        EXPECT_EQ(errors[i].rfind(expected[i].first, 0), 0u) << errors[i];
        EXPECT_NE(errors[i].find(expected[i].second), std::string::npos) << errors[i];
        EXPECT_NE(errors[i].find("it is not listed (remove it from the plug-in folder, or rebuild it)"),
                  std::string::npos)
            << errors[i];
    }
}

TEST(Modules, ListsTheThreeLibrariesOnStdout)
{
    ChildProcess child(VANTREL_PROGRAM, {"modules"});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(10s), 0);
    EXPECT_EQ(child.RemainingStderr(), std::vector<std::string>{});
    std::vector<std::string> names;
    // The prefix is 14 characters long, two spaces, "name" and eight spaces, so substr(14) leaves
    // the bare name.
    for (const std::string& line : child.RemainingStdout())
        if (line.rfind("  name        ", 0) == 0) names.push_back(line.substr(14));
    EXPECT_EQ(names, (std::vector<std::string>{"Sheafsifter", "Tagsifter", "Wirecatch"}));
}

// The bytes waiting in the receive queue of the UDP socket on local `port`
// (the rx_queue column of /proc/net/udp); none when there is no such socket.
std::optional<unsigned long> QueuedBytes(int port)
{
    std::ifstream table("/proc/net/udp");
    std::string row;
    // The first row holds the column titles.
    std::getline(table, row);
    while (std::getline(table, row)) {
        std::istringstream fields(row);
        std::string slot, local, remote, state, queues;
        if (!(fields >> slot >> local >> remote >> state >> queues)) continue;
        // Addresses are written as hex ADDRESS:PORT, so port 5000 appears as 1388. Only the port
        // is compared, and the first row that has it decides.
        if (std::stoul(local.substr(local.find(':') + 1), nullptr, 16) == static_cast<unsigned long>(port))
            return std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16);
    }
    return std::nullopt;
}

// Sends a burst larger than the socket's queue, lets the run drain what was kept, and checks that
// messages shown and datagrams dropped add up to the number sent.
TEST(Stats, ShownAndDroppedAccountForEveryDatagramSent)
{
    const int port = FreeUdpPort();
    constexpr int kSent = 2000;
    // A hundred cycles a second take a hundred datagrams a second: the burst
    // overfills the socket's queue (some hundreds of small datagrams), and
    // what the queue held is drained within seconds.
    ChildProcess child(VANTREL_PROGRAM, {"run", "--port", std::to_string(port), "--ip", "127.0.0.1", "--rate",
                                         "100", "--seconds", "60", "--quiet", "--stats"});
    ASSERT_TRUE(child.Started());
    std::vector<std::string> seen;
    ASSERT_TRUE(child.WaitForStderr(Receiving("127.0.0.1", port), 10s, seen));
    UdpPeer peer;
    ASSERT_TRUE(peer.Bound());
    // The running number is the message's only argument, which lets the end of the test check the
    // order.
    for (int i = 0; i < kSent; ++i) ASSERT_TRUE(peer.Send(port, OscMessage("/n", {i})));
    std::vector<std::string> shown;
    // Waits at least 30 s in all before giving up, more than the 20 s that 2000 datagrams would
    // need at 100 a second. Lines already written are collected on the way.
    for (int i = 0; i < 3000 && QueuedBytes(port).value_or(0) > 0; ++i) {
        while (auto line = child.StdoutLine(0ms)) shown.push_back(*line);
        std::this_thread::sleep_for(10ms);
    }
    // A vanished socket also ends the loop, through value_or(0), but fails here, since an empty
    // optional is not equal to 0.
    ASSERT_EQ(QueuedBytes(port), 0u) << "queue not drained";
    // Stopped only once the queue is empty: a datagram still waiting would be missing from the
    // messages shown, and the sum below would not come out.
    child.Signal(SIGTERM);
    ASSERT_EQ(child.Wait(10s), 0);
    for (const std::string& line : child.RemainingStdout()) shown.push_back(line);

    std::vector<std::string> errors = child.RemainingStderr();
    auto isStats = [](const std::string& line) { return line.rfind("stats ", 0) == 0; };
    // Exactly one such line, which also makes it valid to dereference the find_if result below.
    ASSERT_EQ(std::count_if(errors.begin(), errors.end(), isStats), 1);
    const std::string stats = *std::find_if(errors.begin(), errors.end(), isStats);
    std::smatch field;
    // The whole line must match, including too_long=0. The captures point into stats, which
    // therefore has to outlive field.
    ASSERT_TRUE(std::regex_match(stats, field,
                                 std::regex("stats cycles=(\\d+) datagrams=(\\d+) messages=(\\d+) "
                                            "refusals=(\\d+) dropped=(\\d+) too_long=0")))
        << stats;
    const unsigned long datagrams = std::stoul(field[2]), messages = std::stoul(field[3]);
    const unsigned long refusals = std::stoul(field[4]), dropped = std::stoul(field[5]);
    EXPECT_GT(std::stoul(field[1]), 0u);
    // Every message is one line on stdout, so the program's own count is checked against what was
    // really received from it.
    EXPECT_EQ(messages, shown.size());
    // Holds because each datagram here carries a single message; bundles would make messages the
    // larger count.
    EXPECT_EQ(datagrams, messages);
    EXPECT_EQ(refusals, 0u);
    // Without a drop the sum below would hold trivially and prove nothing about the dropped count.
    EXPECT_GT(dropped, 0u) << "the queue was not overfilled";
    EXPECT_EQ(messages + dropped, static_cast<unsigned long>(kSent)) << stats;
    // What was shown came in the order it was sent.
    int last = -1;
    // The number is the last word of the line, so a line ending in ",i 17" gives 17. Gaps are
    // expected where datagrams were dropped, but a repeated or earlier number fails; starting at
    // -1 lets 0 pass.
    for (const std::string& line : shown) {
        int n = std::stoi(line.substr(line.rfind(' ') + 1));
        EXPECT_GT(n, last) << line;
        last = n;
    }
}

}  // namespace
}  // namespace vantrel::test
