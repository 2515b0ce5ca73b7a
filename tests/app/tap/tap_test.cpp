// `vantrel tap` as a child process on loopback, beside an owner of the port:
// a socket of this test, bound and read as the host's receiver would. Real
// senders (liblo's oscsend, Debian's python3 with liblo, liblo in process)
// send to the owner; the tap shows what they send while the owner still
// gets it all. Live capture needs a privilege: the tests run as root, and
// the runs without it drop it in a child through setpriv. Every child is
// bounded by --seconds and killed when its test fails.
#include "capture_frames.h"
#include "capture_reader.h"
#include "child_process.h"
#include "osc_peer.h"
#include "temp_path.h"
#include "test_ports.h"
#include "udp_peer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The program that owns the port: a socket bound to it on 127.0.0.1, read
// only when the test says so.
class Owner {
public:
    // `queueBytes` > 0 shrinks its receive queue, so that it drops soon.
    explicit Owner(int port, int queueBytes = 0) : fd(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0))
    {
        if (queueBytes > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &queueBytes, sizeof queueBytes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        EXPECT_TRUE(bound) << "the owner cannot bind port " << port;
    }
    ~Owner() { close(fd); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    // Reads every datagram waiting; how many there were.
    int Drain()
    {
        int count = 0;
        char bytes[2048];
        while (recv(fd, bytes, sizeof bytes, 0) >= 0) ++count;
        return count;
    }

    bool bound = false;

private:
    int fd;
};

std::string TapReady(int port, const std::string& more = "")
{
    return "vantrel: tapping OSC to UDP port " + std::to_string(port) + " on any" + more + "; Ctrl-C stops";
}

// `vantrel tap` on `port` with `more` options, bounded, once it captures;
// `ready` is the line that says so.
std::unique_ptr<ChildProcess> StartTap(int port, std::vector<std::string> more, const std::string& ready,
                                       std::vector<std::string> wrapper = {})
{
    std::vector<std::string> arguments = wrapper;
    for (const std::string& word : {std::string(VANTREL_PROGRAM), std::string("tap"), std::string("--port"),
                                    std::to_string(port), std::string("--seconds"), std::string("30")})
        arguments.push_back(word);
    arguments.insert(arguments.end(), more.begin(), more.end());
    const std::string program = arguments.front();
    arguments.erase(arguments.begin());
    auto child = std::make_unique<ChildProcess>(program, arguments);
    std::vector<std::string> seen;
    EXPECT_TRUE(child->Started() && child->WaitForStderr(ready, 10s, seen))
        << "the tap is not capturing: " << testing::PrintToString(seen);
    return child;
}

// Ends a tap with SIGTERM: exit 0; its remaining stderr lines.
std::vector<std::string> Stop(ChildProcess& tap)
{
    tap.Signal(SIGTERM);
    EXPECT_EQ(tap.Wait(10s), 0);
    return tap.RemainingStderr();
}

// The next `count` lines of stdout, as JSON, without the cycle.
std::vector<json> Lines(ChildProcess& tap, std::size_t count)
{
    std::vector<json> lines;
    while (lines.size() < count) {
        auto line = tap.StdoutLine(5s);
        if (!line) break;
        json parsed = json::parse(*line, nullptr, false);
        if (parsed.is_object()) parsed.erase("cycle");
        lines.push_back(parsed);
    }
    return lines;
}

json Shown(const std::string& from, const std::string& address, const std::string& types, json args)
{
    return {{"from", from}, {"address", address}, {"types", types}, {"args", std::move(args)}};
}

// Runs a sender program to its end; true when it exits 0.
bool RunSender(const std::string& program, const std::vector<std::string>& arguments)
{
    ChildProcess sender(program, arguments);
    return sender.Started() && sender.Wait(10s) == 0;
}

// The line of `lines` that starts with `prefix`; empty when there is none.
std::string Starting(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return line;
    return {};
}

// Python's liblo sends each bundle from a port of its own, printed first.
const char* const kPythonBundles = R"(
import sys, liblo
target = liblo.Address('127.0.0.1', int(sys.argv[1]))
server = liblo.Server()
print(server.port, flush=True)
server.send(target, liblo.Bundle(liblo.Message('/cue/one', 7), liblo.Message('/cue/two', 'go')))
server.send(target, liblo.Bundle(liblo.Message('/light/dim', 0.5)))
)";

TEST(Tap, ShowsEveryMessageRealSendersSendWhileTheOwnerReceivesThemAll)
{
    const int port = FreeUdpPort();
    Owner owner(port);
    ASSERT_TRUE(owner.bound);
    auto tap = StartTap(port, {"--json", "--stats"}, TapReady(port));

    std::vector<json> expected;
    ASSERT_TRUE(RunSender("/usr/bin/oscsend", {"127.0.0.1", std::to_string(port), "/mixer/fader", "ifs", "3",
                                               "0.75", "strings"}));
    ASSERT_TRUE(RunSender("/usr/bin/oscsend", {"127.0.0.1", std::to_string(port), "/go"}));
    std::vector<json> fromOscsend = Lines(*tap, 2);
    ASSERT_EQ(fromOscsend.size(), 2u);
    // oscsend sends from a port of its own that it does not tell: the tap names it.
    const std::string oscsendFrom = fromOscsend[0].value("from", "");
    EXPECT_EQ(oscsendFrom.rfind("127.0.0.1:", 0), 0u) << oscsendFrom;
    expected.push_back(Shown(oscsendFrom, "/mixer/fader", ",ifs", {3, 0.75, "strings"}));
    expected.push_back(Shown(fromOscsend[1].value("from", ""), "/go", ",", json::array()));
    EXPECT_EQ(fromOscsend, expected);

    ChildProcess python("/usr/bin/python3", {"-c", kPythonBundles, std::to_string(port)});
    const std::optional<std::string> pythonPort = python.StdoutLine(10s);
    ASSERT_TRUE(pythonPort) << "python3 with liblo did not start";
    EXPECT_EQ(python.Wait(10s), 0);
    const std::string pythonFrom = "127.0.0.1:" + *pythonPort;
    EXPECT_EQ(Lines(*tap, 3), (std::vector<json>{Shown(pythonFrom, "/cue/one", ",i", {7}),
                                                 Shown(pythonFrom, "/cue/two", ",s", {"go"}),
                                                 Shown(pythonFrom, "/light/dim", ",f", {0.5})}));

    // A quick run of liblo messages from this process, in order.
    OscPeer peer(port);
    const std::string peerFrom = "127.0.0.1:" + std::to_string(peer.Port());
    std::vector<json> burst;
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(peer.Send("/count", Message("i", i)));
        burst.push_back(Shown(peerFrom, "/count", ",i", {i}));
    }
    EXPECT_EQ(Lines(*tap, burst.size()), burst);

    // The owner got every datagram: the tap took none from it.
    EXPECT_EQ(owner.Drain(), 2 + 2 + 50);
    const std::string stats = Starting(Stop(*tap), "stats ");
    const std::string account = " datagrams=54 messages=55 refusals=0 dropped=0 too_long=0 tapDropped=0";
    EXPECT_EQ(stats.substr(stats.size() - std::min(stats.size(), account.size())), account) << stats;
}

// The line of a datagram of 2000 bytes the receiver refuses, after its sender.
constexpr char kTooLong[] =
    " datagram of 2000 bytes refused: the receiver takes datagrams of up to 1518 bytes; send shorter "
    "messages, "
    "or fewer messages in each bundle";

TEST(Tap, ADatagramLongerThanTheReceiverTakesIsRefusedWithItsSizeAndSenderAndTheTapGoesOn)
{
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string refused;  // the line without its cycle, PEER for the sender's port
    };
    const std::vector<Case> cases = {
        {"text", {}, "127.0.0.1:PEER" + std::string(kTooLong)},
        {"json",
         {"--json"},
         R"({"from":"127.0.0.1:PEER","datagram":{"kind":"too long","size":2000,"reason":"the receiver takes datagrams of up to 1518 bytes","hint":"send shorter messages, or fewer messages in each bundle"}})"},
    };
    // A JSON line without its cycle, as text; a text line as it is.
    auto normal = [](const std::string& line) {
        json parsed = json::parse(line, nullptr, false);
        if (!parsed.is_object()) return line;
        parsed.erase("cycle");
        return parsed.dump();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int port = FreeUdpPort();
        Owner owner(port);
        std::vector<std::string> options = c.options;
        options.push_back("--stats");
        auto tap = StartTap(port, options, TapReady(port));
        UdpPeer sender;
        // The longest the receiver takes is shown; one byte more is not.
        const std::string longest = std::string("/a\0\0,\0\0\0", 8) + std::string(1510, 'x');
        ASSERT_TRUE(sender.Send(port, std::string(2000, 'x')));
        ASSERT_TRUE(sender.Send(port, longest + "y"));
        ASSERT_TRUE(sender.Send(port, longest));
        std::string refused = c.refused;
        refused.replace(refused.find("PEER"), 4, std::to_string(sender.Port()));
        std::vector<std::string> lines;
        while (lines.size() < 3)
            if (std::optional<std::string> line = tap->StdoutLine(5s))
                lines.push_back(normal(*line));
            else
                break;
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], normal(refused));
        EXPECT_NE(lines[1].find("1519"), std::string::npos) << lines[1];
        EXPECT_NE(lines[2].find("/a"), std::string::npos) << "the tap goes on: " << lines[2];
        const std::string stats = Starting(Stop(*tap), "stats ");
        EXPECT_NE(stats.find(" datagrams=1 messages=3 refusals=2 dropped=0 too_long=2 "), std::string::npos)
            << stats;
        EXPECT_EQ(owner.Drain(), 3) << "the owner gets them all";
    }
}

// Sends IPv4 packets made here, whole headers and all, to 127.0.0.1; false
// when one cannot be sent.
bool SendRaw(const std::vector<std::string>& packets)
{
    const int fd = socket(AF_INET, SOCK_RAW, IPPROTO_RAW);
    if (fd < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool sent = true;
    for (const std::string& packet : packets)
        sent = sent && sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to),
                              sizeof to) == static_cast<ssize_t>(packet.size());
    close(fd);
    return sent;
}

TEST(Tap, ADatagramThatCameInFragmentsIsPutTogether)
{
    // Loopback carries datagrams whole: the pieces are made here, as a network
    // with a smaller MTU would cut them, and sent raw.
    struct Case {
        const char* name;
        std::string payload;
        std::size_t pieceBytes;
        std::string shown;  // the line's start after the sender
    };
    const std::string text(1180, 'f');
    const std::string message = std::string("/frag\0\0\0,s\0\0", 12) + text + std::string(4, '\0');
    const std::vector<Case> cases = {
        {"a message in three pieces", message, 400, " /frag ,s \"" + text + "\""},
        {"too long, in three pieces", std::string(3000, 'x'), 1000,
         " datagram of 3000 bytes refused: the receiver takes datagrams of up to 1518 bytes; send shorter "
         "messages, "
         "or fewer messages in each bundle"},
    };
    std::uint16_t id = 0x5100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int port = FreeUdpPort();
        Owner owner(port);
        auto tap = StartTap(port, {}, TapReady(port));
        Ipv4Shape shape;
        shape.destinationPort = static_cast<std::uint16_t>(port);
        ASSERT_TRUE(SendRaw(Fragments(Ipv4Udp(c.payload, shape), c.pieceBytes, ++id)));
        EXPECT_EQ(tap->StdoutLine(5s), "127.0.0.1:40000" + c.shown);
        Stop(*tap);
        EXPECT_EQ(owner.Drain(), 1) << "the owner's system put it together too";
    }
}

TEST(Tap, WithNothingListeningItStillTapsAndSaysSo)
{
    const int port = FreeUdpPort();
    auto tap = StartTap(port, {"--json"},
                        TapReady(port, "; nothing is listening on port " + std::to_string(port) +
                                           " (the system refuses what comes; the tap still shows it)"));
    OscPeer peer(port);
    ASSERT_TRUE(peer.Send("/nobody/home", Message("f", 1.5)));
    EXPECT_EQ(Lines(*tap, 1), std::vector<json>{Shown("127.0.0.1:" + std::to_string(peer.Port()),
                                                      "/nobody/home", ",f", {1.5})});
    Stop(*tap);
}

TEST(Tap, TheOwnersDropsAreToldWhenItStopsReading)
{
    const int port = FreeUdpPort();
    // A small queue that the owner never reads: most of a burst is dropped by its system.
    Owner owner(port, 4096);
    auto tap = StartTap(port, {"--stats", "--quiet"}, TapReady(port));
    UdpPeer sender;
    constexpr int kSent = 300;
    const std::string message("/n\0\0,i\0\0\0\0\0\x01", 12);
    for (int i = 0; i < kSent; ++i) ASSERT_TRUE(sender.Send(port, message));
    int shown = 0;
    while (shown < kSent && tap->StdoutLine(5s)) ++shown;
    EXPECT_EQ(shown, kSent) << "the tap sees what the owner loses";
    const int dropped = kSent - owner.Drain();
    EXPECT_GT(dropped, 0);
    // Told within about a second, in one line or (across a second's turn) two.
    const std::string told = " dropped in the last second by the program that owns port " +
                             std::to_string(port) +
                             ": its queue was full (it takes them more slowly than they come)";
    int toldCount = 0;
    while (toldCount < dropped) {
        const std::optional<std::string> line = tap->StderrLine(3s);
        if (!line) break;
        const std::size_t at = line->find(told);
        ASSERT_NE(at, std::string::npos) << *line;
        toldCount += std::stoi(line->substr(std::string("vantrel: ").size()));
    }
    EXPECT_EQ(toldCount, dropped);
    const std::string stats = Starting(Stop(*tap), "stats ");
    EXPECT_NE(stats.find(" dropped=" + std::to_string(dropped) + " too_long=0 tapDropped=0"),
              std::string::npos)
        << stats;
}

TEST(Tap, WhatTheCaptureMissesWhenTheTreeFallsBehindIsToldAsDrops)
{
    const int port = FreeUdpPort();
    Owner owner(port);
    // Ten datagrams a second against a burst larger than the capture's buffer holds.
    auto tap = StartTap(port, {"--rate", "10", "--stats", "--quiet"}, TapReady(port));
    UdpPeer sender;
    constexpr int kSent = 6000;
    const std::string message("/n\0\0,i\0\0\0\0\0\x01", 12);
    for (int i = 0; i < kSent; ++i) ASSERT_TRUE(sender.Send(port, message));
    const std::string told =
        " datagrams not tapped in the last second: the capture's buffer was full (one datagram per cycle at "
        "--rate 10); raise --rate";
    std::optional<std::string> line;
    for (int i = 0; i < 5 && !(line && line->find(told) != std::string::npos); ++i)
        line = tap->StderrLine(1s);
    ASSERT_TRUE(line && line->find(told) != std::string::npos) << (line ? *line : "no line");
    const long missed = std::stol(line->substr(std::string("vantrel: ").size()));
    EXPECT_GT(missed, 0);
    const std::string stats = Starting(Stop(*tap), "stats ");
    const std::size_t at = stats.find(" tapDropped=");
    ASSERT_NE(at, std::string::npos) << stats;
    // What the tree took, what waited in the buffer at the end and what the
    // capture missed make the burst.
    const long total = std::stol(stats.substr(at + 12));
    EXPECT_GE(total, missed) << stats;
    EXPECT_LT(total, kSent) << stats;
}

// setpriv's words for a run as `nobody` with no capability, or with the
// capture's one only (as `setcap cap_net_raw+ep` gives the program).
std::vector<std::string> AsNobody(bool netRaw)
{
    std::vector<std::string> words = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    if (netRaw) {
        words.push_back("--inh-caps=+net_raw");
        words.push_back("--ambient-caps=+net_raw");
    } else {
        words.push_back("--inh-caps=-all");
        words.push_back("--bounding-set=-all");
    }
    words.push_back("--");
    return words;
}

TEST(Tap, WithoutTheCapabilityOneLineSaysHowToGrantItAndExitsOne)
{
    std::vector<std::string> arguments = AsNobody(false);
    const std::string program = arguments.front();
    arguments.erase(arguments.begin());
    for (const char* word : {VANTREL_PROGRAM, "tap", "--seconds", "5"}) arguments.push_back(word);
    ChildProcess tap(program, arguments);
    ASSERT_TRUE(tap.Started());
    EXPECT_EQ(tap.Wait(10s), 1);
    const std::vector<std::string> errors = tap.RemainingStderr();
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_EQ(
        errors[0].rfind("vantrel: tap needs the right to capture packets (root or CAP_NET_RAW), which it "
                        "was not given: grant it once with sudo setcap cap_net_raw+ep " +
                            std::filesystem::canonical(VANTREL_PROGRAM).string() + ", or run it with sudo (",
                        0),
        0u)
        << errors[0];
    EXPECT_EQ(tap.RemainingStdout(), std::vector<std::string>{});
}

// The user and the capabilities of a running process, from /proc.
std::string Credentials(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string credentials;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Uid:", 0) == 0 || line.rfind("CapPrm:", 0) == 0 || line.rfind("CapEff:", 0) == 0 ||
            line.rfind("CapAmb:", 0) == 0)
            credentials += line + "\n";
    return credentials;
}

TEST(Tap, OnceCapturingItHoldsNeitherRootNorAnyCapability)
{
    struct Case {
        const char* name;
        std::vector<std::string> wrapper;
    };
    const std::vector<Case> cases = {{"root", {}}, {"nobody with CAP_NET_RAW", AsNobody(true)}};
    // Root becomes the user sudo names, when it does: here nobody.
    unsetenv("SUDO_UID");
    const std::string none = "0000000000000000";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int port = FreeUdpPort();
        Owner owner(port);
        auto tap = StartTap(port, {"--json"}, TapReady(port), c.wrapper);
        EXPECT_EQ(Credentials(tap->Pid()), "Uid:\t65534\t65534\t65534\t65534\nCapPrm:\t" + none +
                                               "\nCapEff:\t" + none + "\nCapAmb:\t" + none + "\n");
        // And it still shows what comes.
        OscPeer peer(port);
        ASSERT_TRUE(peer.Send("/still", Message("i", 1)));
        EXPECT_EQ(Lines(*tap, 1),
                  std::vector<json>{Shown("127.0.0.1:" + std::to_string(peer.Port()), "/still", ",i", {1})});
        Stop(*tap);
    }
}

TEST(Tap, AnInterfaceThatDoesNotExistIsOneLineNamingThoseThatDo)
{
    ChildProcess tap(VANTREL_PROGRAM, {"tap", "--interface", "nosuch9", "--seconds", "5"});
    ASSERT_TRUE(tap.Started());
    EXPECT_EQ(tap.Wait(10s), 2);
    const std::vector<std::string> errors = tap.RemainingStderr();
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    const std::string prefix = "vantrel: there is no interface nosuch9 to tap; the interfaces are: any ";
    EXPECT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
    EXPECT_NE((errors[0] + " ").find(" lo "), std::string::npos) << errors[0];
}

TEST(Tap, RecordsWhatItShowsAsRunDoes)
{
    // Written by the user the tap becomes (nobody), so in a folder anyone may write.
    const std::string folder = TempPath("tap-record");
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    const std::string file = folder + "/tapped.pcap";
    const int port = FreeUdpPort();
    Owner owner(port);
    auto tap = StartTap(port, {"--json", "--record", file}, TapReady(port));
    OscPeer peer(port);
    ASSERT_TRUE(peer.Send("/rec/one", Message("i", 1)));
    ASSERT_TRUE(peer.SendBundle({{"/rec/two", Message("s", "b")}}));
    EXPECT_EQ(Lines(*tap, 2).size(), 2u);
    const std::vector<std::string> errors = Stop(*tap);
    EXPECT_NE(Starting(errors, "vantrel: recorded 2 datagrams in " + file), "")
        << testing::PrintToString(errors);

    app::CaptureReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(file, "", &error)) << error;
    app::CaptureDatagram datagram;
    app::SkipReason reason{};
    std::vector<std::uint16_t> senders;
    std::vector<std::uint16_t> destinations;
    while (reader.Next(datagram, reason, &error) == app::CaptureReader::Step::Datagram) {
        senders.push_back(datagram.sourcePort);
        destinations.push_back(datagram.destinationPort);
    }
    const auto peerPort = static_cast<std::uint16_t>(peer.Port());
    EXPECT_EQ(senders, (std::vector<std::uint16_t>{peerPort, peerPort}));
    EXPECT_EQ(destinations, (std::vector<std::uint16_t>{static_cast<std::uint16_t>(port),
                                                        static_cast<std::uint16_t>(port)}));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vantrel::test
