// What `vantrel run` tells the user besides the messages: where it receives
// or why it cannot, what the kernel dropped, and how it ends on a closed
// terminal or pipe. Child processes on ports the system hands out, each
// bounded by --seconds and killed when its test fails.
#include "child_process.h"
#include "osc_bytes.h"
#include "udp_peer.h"
#include "temp_path.h"
#include "test_ports.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;

// This machine's IPv4 addresses as the line names them: sorted, each once.
std::string LocalAddresses()
{
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text,
                  sizeof text);
        addresses.push_back(text);
    }
    freeifaddrs(list);
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    std::string joined;
    for (const std::string& address : addresses) joined += " " + address;
    return joined;
}

std::string Receiving(const std::string& where)
{
    return "vantrel: receiving OSC on " + where + " (UDP); Ctrl-C stops";
}

struct SetUpCase {
    const char* name;
    std::string ip;
    bool portTaken;
    std::string cause;  // after "vantrel: cannot receive on IP:PORT: "; empty when it receives
    int exitCode;
};

void PrintTo(const SetUpCase& c, std::ostream* os) { *os << c.name; }

class SetUp : public testing::TestWithParam<SetUpCase> {};

// Under --quiet the program's own line is all there is on stderr.
TEST_P(SetUp, OneLineNamesWhereOrWhyNotAndTheExitCodeFollows)
{
    const SetUpCase& c = GetParam();
    const int port = FreeUdpPort();
    UdpPeer holder(c.portTaken ? port : 0);
    ASSERT_TRUE(holder.Bound());
    ChildProcess child(VANTREL_PROGRAM,
                       {"run", "--ip", c.ip, "--port", std::to_string(port), "--seconds", "0.5", "--quiet"});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(20s), c.exitCode);
    EXPECT_EQ(child.RemainingStdout(), std::vector<std::string>{});
    const std::string where = c.ip + ":" + std::to_string(port);
    const std::string line =
        c.cause.empty() ? Receiving(where) : "vantrel: cannot receive on " + where + ": " + c.cause;
    EXPECT_EQ(child.RemainingStderr(), std::vector<std::string>{line});
}

const std::string kNoSuchAddress =
    "no interface of this machine has this address (Winsock 10049); use 0.0.0.0 for every interface or one "
    "of:";

INSTANTIATE_TEST_SUITE_P(
    Cases, SetUp,
    testing::Values(
        SetUpCase{"Receives", "127.0.0.1", false, "", 0},
        SetUpCase{"PortInUse", "0.0.0.0", true,
                  "the port is in use by another program (Winsock 10048); choose another with --port", 1},
        SetUpCase{"AddressOfNoInterface", "203.0.113.77", false, kNoSuchAddress + LocalAddresses(), 1},
        SetUpCase{"Ipv6", "::1", false, kNoSuchAddress + LocalAddresses(), 1},
        SetUpCase{"LongerThan15", "127.000.000.0001", false, kNoSuchAddress + LocalAddresses(), 1}),
    [](const testing::TestParamInfo<SetUpCase>& info) { return std::string(info.param.name); });

TEST(SetUpLines, WithoutQuietThePlugInsLinesComeFirstThenTheProgramsThenTheShutDown)
{
    const int port = FreeUdpPort();
    UdpPeer holder(port);
    ASSERT_TRUE(holder.Bound());
    ChildProcess child(VANTREL_PROGRAM, {"run", "--port", std::to_string(port), "--seconds", "5"});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(20s), 1);
    const std::vector<std::string> errors = child.RemainingStderr();
    auto at = [&](const std::string& line) {
        return std::find(errors.begin(), errors.end(), line) - errors.begin();
    };
    const auto failed = at("message Wirecatch: bind failed: -10048");
    const auto said =
        at("vantrel: cannot receive on 0.0.0.0:" + std::to_string(port) +
           ": the port is in use by another program (Winsock 10048); choose another with --port");
    const auto destroyed = at("message Wirecatch: destructor call ...");
    EXPECT_LT(at("banner Plug-in Wirecatch"), failed);
    EXPECT_LT(failed, said);
    EXPECT_LT(said, destroyed);
    EXPECT_LT(destroyed, static_cast<long>(errors.size()));
}

// The `stats` line's `dropped` count.
std::optional<unsigned long> StatsDropped(const std::vector<std::string>& errors)
{
    static const std::regex stats(
        "stats cycles=\\d+ datagrams=\\d+ messages=\\d+ refusals=\\d+ dropped=(\\d+) too_long=0");
    for (const std::string& line : errors) {
        std::smatch field;
        if (std::regex_match(line, field, stats)) return std::stoul(field[1]);
    }
    return std::nullopt;
}

// `vantrel run --quiet --stats` on 127.0.0.1 and a free port, started and bound.
class Running : public testing::Test {
protected:
    void Start(std::vector<std::string> more = {})
    {
        port = FreeUdpPort();
        std::vector<std::string> arguments = {
            "run",       "--ip", "127.0.0.1", "--port", std::to_string(port),
            "--seconds", "30",   "--quiet",   "--stats"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        child = std::make_unique<ChildProcess>(VANTREL_PROGRAM, arguments);
        ASSERT_TRUE(child->Started());
        std::vector<std::string> seen;
        ASSERT_TRUE(child->WaitForStderr(Receiving("127.0.0.1:" + std::to_string(port)), 10s, seen));
    }

    int port = 0;
    std::unique_ptr<ChildProcess> child;
    UdpPeer peer;
};

TEST_F(Running, AnOverfilledQueueIsToldWhileRunningAndAddsUpWithStats)
{
    // Twenty cycles a second take twenty datagrams a second: a burst of
    // 1500 overfills the socket's queue (some hundreds of small datagrams).
    Start({"--rate", "20", "--json"});
    for (int i = 0; i < 1500; ++i) ASSERT_TRUE(peer.Send(port, OscMessage("/n", {i})));

    static const std::regex drop(
        "vantrel: (\\d+) datagrams dropped in the last second: the queue was full "
        "\\(one datagram per cycle at --rate 20\\); raise --rate or send bundles");
    unsigned long told = 0;
    std::smatch field;
    auto line = child->StderrLine(5s);
    ASSERT_TRUE(line) << "no drop line";
    ASSERT_TRUE(std::regex_match(*line, field, drop)) << *line;
    told += std::stoul(field[1]);
    child->Signal(SIGTERM);
    ASSERT_EQ(child->Wait(10s), 0);
    const std::vector<std::string> errors = child->RemainingStderr();
    // The burst took a few milliseconds; one more line if it met a second's end.
    for (const std::string& more : errors)
        if (std::regex_match(more, field, drop)) told += std::stoul(field[1]);
    EXPECT_GT(told, 0u);
    EXPECT_EQ(StatsDropped(errors), told);
}

// True once 127.0.0.1:`port` can be bound, trying a bounded number of times:
// a socket closes a little after its last holder exits.
bool PortFreed(int port)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (bound) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// The drops are watched in a process of the run's own, which holds a copy of
// the receiver's socket: it must go with the run however the run ends.
TEST_F(Running, AKilledRunLeavesNothingHoldingItsPort)
{
    Start();
    ASSERT_TRUE(peer.Send(port, OscMessage("/k", {1})));
    ASSERT_EQ(child->StdoutLine(5s), "127.0.0.1:" + std::to_string(peer.Port()) + " /k ,i 1");
    child->Signal(SIGKILL);
    child->Wait(10s);
    EXPECT_TRUE(PortFreed(port)) << "127.0.0.1:" << port << " still bound after the run was killed";
}

// What the drop watcher's process (the run's only child) holds beyond stdio.
struct WatcherHolds {
    int sockets = 0;
    int pipes = 0;
    int others = 0;
    std::vector<std::string> listing;  // "N target" for each descriptor
};

WatcherHolds ReadWatcher(int runPid)
{
    WatcherHolds holds;
    std::ifstream children("/proc/" + std::to_string(runPid) + "/task/" + std::to_string(runPid) +
                           "/children");
    int watcher = 0;
    if (!(children >> watcher)) return holds;
    std::error_code failed;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(watcher) + "/fd", failed)) {
        const std::string fd = entry.path().filename().string();
        const std::string target = std::filesystem::read_symlink(entry.path(), failed).string();
        holds.listing.push_back(fd + " " + target);
        if (fd == "0" || fd == "1" || fd == "2") continue;
        (target.rfind("socket:", 0) == 0 ? holds.sockets
         : target.rfind("pipe:", 0) == 0 ? holds.pipes
                                         : holds.others) += 1;
    }
    return holds;
}

// The watcher is forked from the run: it keeps the receiver's socket, whose
// drops it reads, and its stop pipe, but not the run's other descriptors, or
// a file or connection the run closes would stay open. It drops them right
// after the fork: what it holds is read until it has, for at most 2 s.
TEST_F(Running, TheDropWatcherHoldsOnlyTheReceiversSocketAndItsPipe)
{
    const std::string recording = TempPath("watcher.pcap");
    Start({"--record", recording});
    WatcherHolds holds;
    for (int attempt = 0; attempt < 200; ++attempt) {
        holds = ReadWatcher(child->Pid());
        if (!holds.listing.empty() && holds.pipes == 1 && holds.others == 0) break;
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(holds.listing.empty()) << "no drop watcher";
    EXPECT_GE(holds.sockets, 1) << "the receiver's (and what the test lets it inherit): "
                                << testing::PrintToString(holds.listing);
    EXPECT_EQ(holds.pipes, 1) << testing::PrintToString(holds.listing);
    EXPECT_EQ(holds.others, 0) << "the recording, for one: " << testing::PrintToString(holds.listing);
    child->Signal(SIGTERM);
    EXPECT_EQ(child->Wait(10s), 0);
    std::filesystem::remove(recording);
}

TEST_F(Running, SighupStopsTheRunLikeSigterm)
{
    Start();
    ASSERT_TRUE(peer.Send(port, OscMessage("/hup", {1})));
    EXPECT_EQ(child->StdoutLine(5s), "127.0.0.1:" + std::to_string(peer.Port()) + " /hup ,i 1");
    child->Signal(SIGHUP);
    EXPECT_EQ(child->Wait(10s), 0);
    EXPECT_EQ(StatsDropped(child->RemainingStderr()), 0u);
}

TEST_F(Running, AClosedStdoutStopsTheRunWithTheStatsLineAndExitCodeZero)
{
    Start();
    child->CloseStdout();
    // Each message is a line to write; the first write after the close fails.
    std::optional<int> exitCode;
    for (int i = 0; i < 100 && !exitCode; ++i) {
        ASSERT_TRUE(peer.Send(port, OscMessage("/gone", {i})));
        exitCode = child->Wait(50ms);
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(StatsDropped(child->RemainingStderr()), 0u);
}

// A stdout that cannot be written (a full disk: /dev/full) is no reader that
// went: the run stops with one line that says why, its account and exit 1.
TEST(FullStdout, AWriteThatFailsIsSaidWithTheStatsAndExitCodeOne)
{
    const int port = FreeUdpPort();
    const std::string command = "exec " + std::string(VANTREL_PROGRAM) + " run --ip 127.0.0.1 --port " +
                                std::to_string(port) + " --quiet --stats --seconds 30 > /dev/full";
    ChildProcess run("/bin/sh", {"-c", command});
    std::vector<std::string> seen;
    ASSERT_TRUE(run.Started() &&
                run.WaitForStderr(Receiving("127.0.0.1:" + std::to_string(port)), 10s, seen));
    UdpPeer peer;
    std::optional<int> exitCode;
    for (int i = 0; i < 100 && !exitCode; ++i) {
        ASSERT_TRUE(peer.Send(port, OscMessage("/full", {i})));
        exitCode = run.Wait(50ms);
    }
    EXPECT_EQ(exitCode, 1);
    const std::vector<std::string> errors = run.RemainingStderr();
    EXPECT_TRUE(std::find(errors.begin(), errors.end(),
                          "vantrel: cannot write to stdout: No space left on device (the run stopped)") !=
                errors.end())
        << testing::PrintToString(errors);
    EXPECT_TRUE(StatsDropped(errors)) << "the stats line: " << testing::PrintToString(errors);
}

}  // namespace
}  // namespace vantrel::test
