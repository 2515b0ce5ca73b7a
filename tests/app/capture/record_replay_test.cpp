// `vantrel run --record` and `vantrel replay` as child processes: a run fed
// by liblo is recorded, read back by tshark and replayed into a second run;
// a capture taken by tcpdump replays the same way; bad files and unwritable
// recordings are one line each. Every child is bounded by --seconds and
// killed when its test fails.
#include "capture_frames.h"
#include "child_process.h"
#include "osc_peer.h"
#include "temp_path.h"
#include "test_ports.h"
#include "udp_peer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pcap/pcap.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Waited for before anything is sent to a run. UDP has no handshake, so a datagram sent before the
// port is bound would be lost without an error, and the test would then wait for a line that never
// comes.
const char* const kReady = "message Wirecatch: socketsetup OK.";

// Works by std::getline, so an empty part in the middle is kept but one at the end is dropped:
// "a,,b" gives three parts, "a," gives one and an empty text gives none. Callers that count the
// parts rely on this.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
    return parts;
}

// A message line without what differs between two runs: the cycle and the sender.
json Content(json line)
{
    // A line that did not parse is no object and passes through unchanged. It still takes its
    // place in the list, so a comparison fails there instead of shifting the lines after it.
    if (line.is_object()) {
        line.erase("cycle");
        line.erase("from");
    }
    return line;
}

// Holds no state: every test keeps its child processes, ports and temporary files as locals. The
// usual order is StartRun, send, Lines, Stop, and then the recording is read or replayed.
class RecordReplay : public testing::Test {
protected:
    // `vantrel run --json` on `port`, bounded, once its receiver is bound.
    std::unique_ptr<ChildProcess> StartRun(int port, std::vector<std::string> more = {})
    {
        std::vector<std::string> arguments = {"run",    "--port",    std::to_string(port),
                                              "--json", "--seconds", "30"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        auto child = std::make_unique<ChildProcess>(VANTREL_PROGRAM, arguments);
        std::vector<std::string> seen;
        // EXPECT rather than ASSERT, since ASSERT needs a function that returns void. A run that
        // is not ready is returned all the same, and the caller's later checks fail too.
        EXPECT_TRUE(child->Started() && child->WaitForStderr(kReady, 10s, seen)) << "receiver not ready";
        return child;
    }

    // The next `count` message lines of `run`, without cycle and sender.
    std::vector<json> Lines(ChildProcess& run, std::size_t count)
    {
        std::vector<json> lines;
        // The 5 s hold for each line, not for the whole list. On a timeout the list comes back
        // shorter than `count`, so callers compare its size before they index into it.
        while (lines.size() < count) {
            auto line = run.StdoutLine(5s);
            if (!line) break;
            // The last argument turns exceptions off: text that is no JSON becomes a discarded
            // value instead of ending the test with a throw.
            lines.push_back(Content(json::parse(*line, nullptr, false)));
        }
        return lines;
    }

    // Stops a run with SIGTERM: exit 0; its remaining stderr lines.
    std::vector<std::string> Stop(ChildProcess& run)
    {
        // Tests that read a recording afterwards call this first: once the process has exited,
        // nothing more is written to the file.
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(10s), 0);
        return run.RemainingStderr();
    }

    // `vantrel replay` with `arguments` to its end: exit code, stdout and stderr.
    struct Finished {
        // An empty optional equals no number, so comparing it with an expected exit code fails as
        // it should.
        std::optional<int> exitCode;
        std::vector<std::string> out;
        std::vector<std::string> err;
    };
    Finished Replay(std::vector<std::string> arguments)
    {
        // The subcommand has to come before its arguments. The vector is taken by value, so the
        // caller's copy stays as it was.
        arguments.insert(arguments.begin(), "replay");
        ChildProcess replay(VANTREL_PROGRAM, arguments);
        EXPECT_TRUE(replay.Started());
        Finished finished;
        // Must stay longer than the longest capture replayed at its own pace here, which spans
        // 10.5 s.
        finished.exitCode = replay.Wait(30s);
        finished.out = replay.RemainingStdout();
        finished.err = replay.RemainingStderr();
        return finished;
    }

    // Replays `capture` (with `more` options) into a fresh run and returns its
    // first `count` lines; the replay's account goes to `account`.
    std::vector<json> ReplayedLines(const std::string& capture, std::size_t count,
                                    std::vector<std::string> more, std::string& account)
    {
        // A new port for the second run keeps it apart from the run that was recorded. The run is
        // started, and its receiver bound, before the replay sends its first datagram.
        const int port = FreeUdpPort();
        auto run = StartRun(port);
        std::vector<std::string> arguments = {capture, "--to", std::to_string(port)};
        arguments.insert(arguments.end(), more.begin(), more.end());
        Finished replay = Replay(arguments);
        EXPECT_EQ(replay.exitCode, 0);
        // Expects a silent stderr, so captures that make the replay speak there, being cut short
        // or longer than ten seconds, cannot go through this helper; their tests call Replay
        // themselves.
        EXPECT_EQ(replay.err, std::vector<std::string>{});
        EXPECT_EQ(replay.out.size(), 1u);
        account = replay.out.empty() ? "" : replay.out[0];
        // Reads `count` lines and no further, so a surplus line would go unseen here. Callers
        // check the number of datagrams in `account` for that.
        std::vector<json> lines = Lines(*run, count);
        Stop(*run);
        return lines;
    }
};

// How many UDP datagrams to `port` the capture at `path` holds so far: a
// file still being written ends at its last whole record.
std::size_t DatagramsTo(const std::string& path, int port)
{
    char error[PCAP_ERRBUF_SIZE];
    pcap_t* capture = pcap_open_offline(path.c_str(), error);
    // No file yet, or one whose header is not complete, counts as zero, so the caller can simply
    // poll again.
    if (!capture) return 0;
    std::size_t count = 0;
    bpf_program filter;
    const std::string expression = "udp dst port " + std::to_string(port);
    // The netmask matters to libpcap for tests of IPv4 broadcast addresses, which this expression
    // has none of, so it may be unknown.
    if (pcap_compile(capture, &filter, expression.c_str(), 1, PCAP_NETMASK_UNKNOWN) == 0) {
        if (pcap_setfilter(capture, &filter) == 0) {
            pcap_pkthdr* header = nullptr;
            const u_char* data = nullptr;
            while (pcap_next_ex(capture, &header, &data) == 1) ++count;
        }
        // Belongs inside the branch of a successful compile: after a failed one there is no
        // program to free.
        pcap_freecode(&filter);
    }
    pcap_close(capture);
    return count;
}

bool Has(const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// rfind with position 0 can match at the very start and nowhere else, so it is a prefix test that
// does not search the rest of the line. The tests below use the same idiom on single lines.
bool HasPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

// Messages and bundles from liblo, kShowDatagrams of them; the addresses in
// the order they are shown.
constexpr std::size_t kShowDatagrams = 4;
// Four datagrams give five addresses: the bundle of /cue/one and /cue/two travels as one datagram
// but is shown as two lines. Tests therefore compare lines with the size of the returned list and
// datagrams with kShowDatagrams.
std::vector<std::string> SendShow(OscPeer& peer)
{
    EXPECT_TRUE(peer.Send("/mix/fader", Message("ifs", 3, 0.75, "hi")));
    EXPECT_TRUE(peer.SendBundle({{"/cue/one", Message("i", 7)}, {"/cue/two", Message("s", "go")}}));
    EXPECT_TRUE(peer.Send("/go", Message("")));
    EXPECT_TRUE(peer.SendBundle({{"/light/dim", Message("f", 0.5)}}));
    return {"/mix/fader", "/cue/one", "/cue/two", "/go", "/light/dim"};
}

// Takes the recording along two independent ways, through tshark's decoder and through a replay
// into a second run, and compares both with what the first run showed. An error in the file that
// one reader forgives can still show in the other.
TEST_F(RecordReplay, ARecordedRunReadsInTsharkAndReplaysIntoTheSameLines)
{
    TempFile capture(".pcap");
    const int port = FreeUdpPort();
    auto run = StartRun(port, {"--record", capture.path});
    OscPeer peer(port);
    const std::vector<std::string> addresses = SendShow(peer);
    const std::vector<json> shown = Lines(*run, addresses.size());
    ASSERT_EQ(shown.size(), addresses.size());
    // Too long for the receiver, which refuses it: its bytes never reach the tree.
    UdpPeer raw;
    // 4 + 1996 = 2000 bytes. The account below must still say 4 datagrams, which shows that a
    // refused datagram is not recorded.
    ASSERT_TRUE(raw.Send(port, "/big" + std::string(1996, '\0')));
    std::vector<std::string> seen;
    // Waiting for the refusal before the stop makes sure that the long datagram was handled;
    // otherwise the count of 4 could merely mean that the run ended too early.
    EXPECT_TRUE(run->WaitForStderr("message Wirecatch: recvfrom failed: -10040", 5s, seen));
    std::vector<std::string> errors = Stop(*run);
    EXPECT_TRUE(Has(errors, "vantrel: recorded 4 datagrams in " + capture.path))
        << testing::PrintToString(errors);

    // The port is a free one picked at run time, so tshark cannot tell from it that the payload is
    // OSC. The heuristic dissector looks at the content instead.
    ChildProcess tshark("/usr/bin/tshark", {"-r", capture.path, "--enable-heuristic", "osc_udp", "-T",
                                            "fields", "-e", "osc.message.header.path"});
    ASSERT_TRUE(tshark.Started());
    EXPECT_EQ(tshark.Wait(60s), 0);
    std::vector<std::string> decoded;
    // tshark prints one line per packet and joins repeated fields with commas, so the bundle comes
    // out as "/cue/one,/cue/two" and is split back into two addresses.
    for (const std::string& packet : tshark.RemainingStdout())
        for (const std::string& path : Split(packet, ',')) decoded.push_back(path);
    EXPECT_EQ(decoded, addresses);

    std::string account;
    EXPECT_EQ(ReplayedLines(capture.path, shown.size(), {}, account), shown);
    EXPECT_EQ(account.rfind("replay: sent 4 datagrams to 127.0.0.1:", 0), 0u) << account;
    EXPECT_NE(account.find("skipped 0 ("), std::string::npos) << account;
    EXPECT_NE(account.find("largest timing error "), std::string::npos) << account;
}

// The IPv4 and UDP checksums of each recorded datagram, of odd and even
// lengths, as tshark checks them: 1 is good, 0 bad.
TEST_F(RecordReplay, TsharkFindsEveryRecordedChecksumGood)
{
    // The payloads have 1, 3, 999, 4 and 8 bytes. The checksum adds 16-bit words, so an odd length
    // needs a zero byte of padding in the sum, and 999 bytes of 0xff make it carry again and
    // again.
    TempFile capture(".pcap");
    const int port = FreeUdpPort();
    auto run = StartRun(port, {"--record", capture.path});
    // Not OSC but recorded all the same; the message last is shown once the
    // receiver took all before it.
    const std::vector<std::string> datagrams = {"x", "odd", std::string(999, '\xff'), "\x01\xfe\xff\x7f",
                                                std::string("/go\0,\0\0\0", 8)};
    UdpPeer raw;
    for (const std::string& datagram : datagrams) EXPECT_TRUE(raw.Send(port, datagram));
    bool shown = false;
    // Lines without /go are passed over. The loop ends at the first line that has it, or after 5 s
    // of silence with `shown` still false.
    while (auto line = run->StdoutLine(5s))
        if ((shown = line->find("/go") != std::string::npos)) break;
    EXPECT_TRUE(shown);
    std::vector<std::string> errors = Stop(*run);
    EXPECT_TRUE(Has(errors, "vantrel: recorded 5 datagrams in " + capture.path))
        << testing::PrintToString(errors);

    // Both options switch on checks that tshark leaves off by default; without them the status
    // fields would say neither good nor bad.
    ChildProcess tshark("/usr/bin/tshark", {"-r", capture.path, "-o", "ip.check_checksum:TRUE", "-o",
                                            "udp.check_checksum:TRUE", "-T", "fields", "-e", "udp.length",
                                            "-e", "ip.checksum.status", "-e", "udp.checksum.status"});
    ASSERT_TRUE(tshark.Started());
    EXPECT_EQ(tshark.Wait(60s), 0);
    // The UDP length counts its own 8-byte header: "x" is expected as 9 and the 999 bytes as 1007.
    // Tabs are tshark's default separator between fields.
    std::vector<std::string> expected;
    for (const std::string& datagram : datagrams)
        expected.push_back(std::to_string(8 + datagram.size()) + "\t1\t1");
    EXPECT_EQ(tshark.RemainingStdout(), expected);
}

// What the line shows as sent is what Wireshark's own OSC reader reads from
// the recording: a 64-bit integer to the digit, a double, a symbol.
TEST_F(RecordReplay, TsharkReadsTheValuesTheLineShowsAsSent)
{
    TempFile capture(".pcap");
    const int port = FreeUdpPort();
    auto run = StartRun(port, {"--record", capture.path});
    OscPeer peer(port);
    lo_message message = lo_message_new();
    // 2^53 + 1, the smallest positive integer that a double cannot hold. If the value passed
    // through a double anywhere, it would come out as 9007199254740992.
    lo_message_add_int64(message, 9007199254740993LL);
    lo_message_add_double(message, 0.1);
    lo_message_add_symbol(message, "sym");
    // True is a type tag without argument bytes. It is not among the fields asked of tshark and is
    // checked in the run's line alone, at the end.
    lo_message_add_true(message);
    ASSERT_TRUE(peer.Send("/typed", message));
    const std::vector<json> shown = Lines(*run, 1);
    ASSERT_EQ(shown.size(), 1u);
    Stop(*run);

    ChildProcess tshark("/usr/bin/tshark",
                        {"-r", capture.path, "--enable-heuristic", "osc_udp", "-T", "fields", "-E",
                         "separator=|", "-e", "osc.message.header.path", "-e", "osc.message.int64", "-e",
                         "osc.message.double", "-e", "osc.message.symbol"});
    ASSERT_TRUE(tshark.Started());
    EXPECT_EQ(tshark.Wait(60s), 0);
    const std::vector<std::string> packets = tshark.RemainingStdout();
    ASSERT_EQ(packets.size(), 1u);
    const std::vector<std::string> fields = Split(packets[0], '|');
    // Split drops an empty last field, so a packet without a symbol gives fewer than four parts
    // and stops here, before fields[3] is read.
    ASSERT_EQ(fields.size(), 4u) << packets[0];
    const json& received = shown[0]["received"];
    ASSERT_TRUE(received.is_object()) << shown[0];
    EXPECT_EQ(fields[0], received["address"]);
    EXPECT_EQ(fields[1], std::to_string(received["args"][0].get<long long>()));
    // Compared as numbers, since the two programs may write the same double with different digits.
    EXPECT_EQ(std::stod(fields[2]), received["args"][1].get<double>()) << fields[2];
    EXPECT_EQ(fields[3], received["args"][2]);
    EXPECT_EQ(received["args"][3], true);
}

// /b is sent between the two wanted messages, so the test shows that the filter leaves the order
// alone and is applied again in each loop: 2 matches x 2 loops = 4 sent, 1 other x 2 loops = 2
// filtered.
TEST_F(RecordReplay, AFilterSelectsAndLoopsRepeatAsFastAsPossible)
{
    TempFile capture(".pcap");
    const int port = FreeUdpPort();
    auto run = StartRun(port, {"--record", capture.path});
    OscPeer peer(port);
    ASSERT_TRUE(peer.Send("/a/1", Message("i", 1)));
    ASSERT_TRUE(peer.Send("/b", Message("i", 2)));
    ASSERT_TRUE(peer.Send("/a/2", Message("i", 3)));
    const std::vector<json> shown = Lines(*run, 3);
    ASSERT_EQ(shown.size(), 3u);
    Stop(*run);

    std::string account;
    // The payload's first two bytes are "/a" (0x2f61).
    const std::vector<json> replayed = ReplayedLines(
        capture.path, 4, {"--capture-filter", "udp[8:2] = 0x2f61", "--loop", "2", "--speed", "0"}, account);
    // The loops must follow one another whole, /a/1, /a/2, /a/1, /a/2, not each message repeated
    // in place.
    EXPECT_EQ(replayed, (std::vector<json>{shown[0], shown[2], shown[0], shown[2]}));
    EXPECT_EQ(account.rfind("replay: sent 4 datagrams", 0), 0u) << account;
    EXPECT_NE(account.find("filtered 2"), std::string::npos) << account;
    EXPECT_EQ(account.find("timing error"), std::string::npos) << "no timing at --speed 0: " << account;
}

TEST_F(RecordReplay, ADatagramInFragmentsIsSentWholeAndALonePieceIsCounted)
{
    // An OSC message of 1412 bytes, more than an Ethernet MTU takes, in three pieces sent
    // last piece first, as senders may; then the first piece of another datagram alone.
    const std::string text(1395, 'x');
    const std::string message = std::string("/long\0\0\0,s\0\0", 12) + text + std::string(5, '\0');
    // 1412 bytes of message and 8 of UDP header make 1420, cut into 600, 600 and 220. IPv4 counts
    // fragment offsets in units of 8 bytes, here 0, 75 and 150, which is why a piece must be a
    // multiple of 8.
    const std::vector<std::string> pieces = Fragments(Ipv4Udp(message), 600, 9);
    ASSERT_EQ(pieces.size(), 3u);
    // The identification 10 instead of 9 keeps this piece apart: addresses and protocol are the
    // same, so with an equal number it would count as part of the first datagram.
    const std::string alone = Fragments(Ipv4Udp(message), 600, 10)[0];
    const std::string head = LinkHeader(DLT_EN10MB);
    TempFile capture(".pcap");
    ASSERT_TRUE(WriteCapture(
        capture.path, DLT_EN10MB,
        {{head + pieces[2], 0}, {head + pieces[1], 10}, {head + pieces[0], 20}, {head + alone, 30}}));

    std::string account;
    const std::vector<json> lines = ReplayedLines(capture.path, 1, {}, account);
    ASSERT_EQ(lines.size(), 1u);
    // The whole object is compared, which works because Lines has already removed the cycle and
    // the sender. The 1395 characters must come back without a gap or a swap at the piece borders.
    EXPECT_EQ(lines[0], (json{{"address", "/long"}, {"types", ",s"}, {"args", json::array({text})}}));
    EXPECT_EQ(account.rfind("replay: sent 1 datagram to", 0), 0u) << account;
    EXPECT_NE(account.find("skipped 1 ("), std::string::npos) << account;
    EXPECT_NE(account.find("incomplete IPv4 fragments 1"), std::string::npos) << account;
}

TEST_F(RecordReplay, ALongCaptureSaysWhereTheReplayIsEveryTenSeconds)
{
    // Two datagrams 10.5 s apart: the line comes during the gap.
    const std::string frame = Ipv4Udp(std::string("/a\0\0,\0\0\0", 8));
    TempFile capture(".pcap");
    ASSERT_TRUE(WriteCapture(capture.path, DLT_RAW, {{frame, 0}, {frame, 10'500'000}}));
    // A plain socket is enough as the destination, since the checks are on what the replay itself
    // says. Keeping it bound gives the datagrams somewhere to arrive.
    UdpPeer receiver;
    ASSERT_TRUE(receiver.Bound());
    Finished replay = Replay({capture.path, "--to", std::to_string(receiver.Port())});
    EXPECT_EQ(replay.exitCode, 0);
    ASSERT_EQ(replay.err.size(), 1u) << testing::PrintToString(replay.err);
    const std::string& line = replay.err[0];
    // The prefix stops at the decimal point because the moment of the line varies by some
    // milliseconds from run to run.
    EXPECT_EQ(line.rfind("vantrel: replay: 1 datagram sent, at 0:00:10.", 0), 0u) << line;
    EXPECT_NE(line.find(" of 0:00:10.500 of the capture"), std::string::npos) << line;
    ASSERT_EQ(replay.out.size(), 1u);
    EXPECT_EQ(replay.out[0].rfind("replay: sent 2 datagrams", 0), 0u) << replay.out[0];
}

// tcpdump's interface and link type: Ethernet on lo, Linux cooked v2 and v1 on any.
class TcpdumpCapture : public RecordReplay, public testing::WithParamInterface<std::vector<std::string>> {};

// The run and tcpdump see the same datagrams at the same time, so the lines the run showed are the
// measure for what a replay of tcpdump's file must produce.
TEST_P(TcpdumpCapture, ReplaysIntoTheLinesTheCapturedRunShowed)
{
    TempFile capture(".pcap");
    const int port = FreeUdpPort();
    auto run = StartRun(port);
    std::vector<std::string> arguments = GetParam();
    // Appended after the interface options because the filter expression has to be last on
    // tcpdump's command line. Immediate mode hands packets over as they arrive instead of
    // collecting them in a buffer first.
    const std::vector<std::string> rest = {"-w",  capture.path, "-U",   "--immediate-mode",  "-n",
                                           "udp", "dst",        "port", std::to_string(port)};
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    ChildProcess tcpdump("/usr/bin/tcpdump", arguments);
    ASSERT_TRUE(tcpdump.Started());
    std::vector<std::string> said;
    // Nothing may be sent before this line appears, or the first packets would be missing from the
    // capture. The lines read so far are kept to explain a failure.
    while (auto line = tcpdump.StderrLine(10s)) {
        said.push_back(*line);
        if (line->find("listening on") != std::string::npos) break;
    }
    // The loop also ends on a timeout or when tcpdump exits, so the last line decides whether
    // capturing began.
    if (said.empty() || said.back().find("listening on") == std::string::npos) {
        const std::string why = testing::PrintToString(said);
        // A refusal is a reason to skip for an ordinary user alone; as root it is a failure.
        // "ermission" matches the word with a capital or a small p.
        if (geteuid() != 0 &&
            (why.find("ermission") != std::string::npos || why.find("not permitted") != std::string::npos))
            GTEST_SKIP() << "tcpdump cannot capture as this user (run as root or give tcpdump "
                            "cap_net_raw): "
                         << why;
        FAIL() << "tcpdump did not start capturing: " << why;
    }
    OscPeer peer(port);
    const std::vector<std::string> addresses = SendShow(peer);
    const std::vector<json> shown = Lines(*run, addresses.size());
    ASSERT_EQ(shown.size(), addresses.size());
    Stop(*run);
    // tcpdump writes each packet as it takes it (-U): it is stopped once the
    // file holds them all.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (DatagramsTo(capture.path, port) < kShowDatagrams && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_GE(DatagramsTo(capture.path, port), kShowDatagrams);
    // On SIGINT tcpdump closes its file and exits with 0, so the capture is complete when it is
    // replayed.
    tcpdump.Signal(SIGINT);
    EXPECT_EQ(tcpdump.Wait(10s), 0);

    std::string account;
    EXPECT_EQ(ReplayedLines(capture.path, shown.size(), {}, account), shown);
    EXPECT_EQ(account.rfind("replay: sent 4 datagrams", 0), 0u) << account;
}

INSTANTIATE_TEST_SUITE_P(LinkTypes, TcpdumpCapture,
                         testing::Values(std::vector<std::string>{"-i", "lo"},
                                         std::vector<std::string>{"-i", "any"},
                                         std::vector<std::string>{"-i", "any", "-y", "LINUX_SLL"}),
                         [](const auto& info) {
                             // gtest allows letters, digits and underscores in these names, so the
                             // arguments cannot be used as they are. The third set is known by its
                             // length, the other two by the interface.
                             return info.param.size() > 2   ? "AnyCookedV1"
                                    : info.param[1] == "lo" ? "Loopback"
                                                            : "Any";
                         });

// One row of the table below, filled by position. The file is the first half of the pair and not a
// member, so several rows can share the good capture and differ in their options.
struct BadCapture {
    const char* name;
    std::vector<std::string> options;  // after the file
    const char* words;                 // in the one line
};

TEST_F(RecordReplay, ABadCaptureIsOneLineAndExitCodeTwo)
{
    TempFile text(".txt");
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the replay reads it.
    std::ofstream(text.path) << "tcpdump -i lo -w show.pcap\n";
    const std::string frame = Ipv4Udp(std::string("/a\0\0,\0\0\0", 8));
    TempFile cutInFirst(".pcap");
    ASSERT_TRUE(WriteCapture(cutInFirst.path, DLT_RAW, {{frame, 0}}));
    // The IPv4 packet has 20 + 8 + 8 = 36 bytes, so a cut of 10 leaves the only record without its
    // end and the file without a whole packet.
    std::filesystem::resize_file(cutInFirst.path, std::filesystem::file_size(cutInFirst.path) - 10);
    // A time stamp past 2^63 ns (2^63 - 1 microseconds), and one in the year
    // 2262, past the last whole second that 64 bits of nanoseconds hold.
    TempFile farFuture(".pcapng");
    // INT64_MAX microseconds times 1000 overflows 64 bits, so the range has to be checked before
    // the conversion. The first packet is valid, and the message must name packet 2: packets count
    // from 1.
    ASSERT_TRUE(WritePcapng(farFuture.path, DLT_RAW, {{frame, 0}, {frame, INT64_MAX}}));
    TempFile pastNanoseconds(".pcapng");
    ASSERT_TRUE(WritePcapng(pastNanoseconds.path, DLT_RAW, {{frame, 9'223'372'036'000'000}}));
    TempFile noUdp(".pcap");
    // 12 bytes of Ethernet addresses, the EtherType 0x0806 for ARP and a body of 28 zero bytes: a
    // frame without IPv4.
    const std::string arp = std::string(12, '\x02') + std::string("\x08\x06", 2) + std::string(28, '\0');
    // Protocol 6 is TCP. Nothing else in the packet differs from the UDP ones, so the protocol
    // field alone must rule it out. With the ARP frame that makes the "not UDP 2" of the message.
    const std::string tcp = LinkHeader(DLT_EN10MB) + Ipv4Udp("", {.protocol = 6});
    ASSERT_TRUE(WriteCapture(noUdp.path, DLT_EN10MB, {{arp, 0}, {tcp, 10}}));
    TempFile good(".pcap");
    ASSERT_TRUE(WriteCapture(good.path, DLT_RAW, {{frame, 0}}));

    const std::vector<std::pair<std::string, BadCapture>> cases = {
        {text.path, {"NotACapture", {}, "is no capture file libpcap reads: unknown file format"}},
        {text.path + ".missing", {"Missing", {}, "No such file or directory"}},
        {cutInFirst.path, {"CutInItsFirstPacket", {}, "0 packets, no UDP datagram to send among them; "}},
        {farFuture.path, {"TimeStampPast2To63Nanoseconds", {}, "packet 2 has a time stamp out of range"}},
        {pastNanoseconds.path, {"TimeStampPastTheYear2262", {}, "packet 1 has a time stamp out of range"}},
        {noUdp.path, {"NoUdp", {}, "no UDP datagram to send among them; skipped 2 (not UDP 2"}},
        {good.path, {"EverythingFiltered", {"--capture-filter", "udp port 9"}, "filtered 1"}},
        {good.path,
         {"FilterThatDoesNotCompile", {"--capture-filter", "udp prot 9"}, "--capture-filter 'udp prot 9': "}},
        {good.path,
         {"TheOldSpellingOfTheFilter",
          {"--filter", "udp port 9"},
          "replay takes a capture filter as --capture-filter 'udp port 9' (--filter is run's, for OSC "
          "patterns)"}},
        {good.path, {"BadDestination", {"--to", "localhost:9000"}, "--to localhost:9000: give an IPv4"}},
        {good.path, {"PortOutOfRange", {"--to", "127.0.0.1:70000"}, "--to 127.0.0.1:70000: give an IPv4"}},
        {good.path, {"NegativeSpeed", {"--speed", "-1"}, "--speed"}},
        {good.path, {"NegativeLoop", {"--loop", "-1"}, "--loop"}},
    };
    for (const auto& [file, c] : cases) {
        SCOPED_TRACE(c.name);
        // No --to is given except by the rows that test it. Stdout must stay empty in each case,
        // so not even an account of a replay may appear.
        std::vector<std::string> arguments = {file};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        Finished replay = Replay(arguments);
        EXPECT_EQ(replay.exitCode, 2);
        EXPECT_EQ(replay.out, std::vector<std::string>{});
        // Stops the whole test, not just this row, because err[0] is read next. The trace above
        // names the row.
        ASSERT_EQ(replay.err.size(), 1u) << testing::PrintToString(replay.err);
        EXPECT_EQ(replay.err[0].rfind("vantrel: ", 0), 0u) << replay.err[0];
        EXPECT_NE(replay.err[0].find(c.words), std::string::npos) << replay.err[0];
    }
}

// A capture cut short, as by a power failure during tcpdump -U: every whole
// packet before the cut is played, and one line says where it was cut.
TEST_F(RecordReplay, ACaptureCutShortPlaysWhatIsWholeAndSaysWhereItWasCut)
{
    // All three packets are valid and stamped 250 ms apart, so the message can be checked against
    // a known time: the second packet, the last whole one, lies at 0:00:00.250.
    const std::vector<CaptureFrame> frames = {{Ipv4Udp(std::string("/a\0\0,\0\0\0", 8)), 0},
                                              {Ipv4Udp(std::string("/b\0\0,\0\0\0", 8)), 250'000},
                                              {Ipv4Udp(std::string("/c\0\0,\0\0\0", 8)), 500'000}};
    TempFile pcap(".pcap");
    ASSERT_TRUE(WriteCapture(pcap.path, DLT_RAW, frames));
    TempFile pcapng(".pcapng");
    ASSERT_TRUE(WritePcapng(pcapng.path, DLT_RAW, frames));
    for (const std::string& path : {pcap.path, pcapng.path}) {
        SCOPED_TRACE(path);
        // Ten bytes off the end reach into the third packet's record in either format and leave
        // the first two whole.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - 10);
        const int port = FreeUdpPort();
        auto run = StartRun(port);
        // Speed 0 saves waiting out the time stamps. Unlike a capture cut in its first packet,
        // which ends with 2, this one counts as played and ends with 0.
        Finished replay = Replay({path, "--to", std::to_string(port), "--speed", "0"});
        EXPECT_EQ(replay.exitCode, 0);
        ASSERT_EQ(replay.out.size(), 1u);
        EXPECT_EQ(replay.out[0].rfind("replay: sent 2 datagrams", 0), 0u) << replay.out[0];
        ASSERT_EQ(replay.err.size(), 1u) << testing::PrintToString(replay.err);
        EXPECT_EQ(replay.err[0].rfind("vantrel: replay: " + path + ": it is cut short after 2 packets: ", 0),
                  0u)
            << replay.err[0];
        EXPECT_NE(
            replay.err[0].find("; the packets before the cut (to 0:00:00.250 of the capture) were played"),
            std::string::npos)
            << replay.err[0];
        std::vector<json> lines = Lines(*run, 2);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["address"], "/a");
        EXPECT_EQ(lines[1]["address"], "/b");
        Stop(*run);
    }
}

TEST_F(RecordReplay, ARecordingThatCannotStartIsOneLineAndTheRunDoesNotStart)
{
    TempFile capture(".pcap");
    // Two exit codes are told apart: 1 when the file cannot be opened or written, 2 when the
    // options do not go together.
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int exitCode;
        const char* words;
    };
    // /dev/full can be opened but refuses every write with "No space left on device", so it
    // reaches the failure after the open, while the missing folder fails in the open itself.
    const std::vector<Case> cases = {
        {"NoFolder", {"--record", "/nonexistent-vantrel-folder/show.pcap"}, 1, "No such file or directory"},
        {"FullDisk",
         {"--record", "/dev/full"},
         1,
         "cannot write the recording /dev/full: No space left on device"},
        {"NotOscMode", {"--mode", "0", "--record", capture.path}, 2, "mode 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run is bounded to 10 s and the wait to 20 s, so a run that started in spite of the
        // error would end by itself and fail the checks instead of hanging the test.
        std::vector<std::string> arguments = {"run", "--port", std::to_string(FreeUdpPort()), "--seconds",
                                              "10"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ChildProcess child(VANTREL_PROGRAM, arguments);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(20s), c.exitCode);
        EXPECT_EQ(child.RemainingStdout(), std::vector<std::string>{});
        auto errors = child.RemainingStderr();
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        EXPECT_EQ(errors[0].rfind("vantrel: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.words), std::string::npos) << errors[0];
    }
}

TEST_F(RecordReplay, ADiskThatFillsLaterStopsTheRecordingAndTheRunGoesOn)
{
    TempFile capture(".pcap");
    const int port = FreeUdpPort();
    // The file may grow to 4 blocks of 512 bytes; past that, writes fail
    // (with the signal ignored) as on a full disk.
    const std::string command = "trap '' XFSZ; ulimit -f 4; exec " + std::string(VANTREL_PROGRAM) +
                                " run --port " + std::to_string(port) + " --json --seconds 30 --record " +
                                capture.path;
    // The limit and the ignored signal both survive exec, and exec puts the program in the shell's
    // place, so the signal sent by Stop reaches the program and not a shell around it.
    ChildProcess run("/bin/sh", {"-c", command});
    std::vector<std::string> seen;
    ASSERT_TRUE(run.Started() && run.WaitForStderr(kReady, 10s, seen));
    OscPeer peer(port);
    const std::string text(100, 'x');
    // Each message is 8 + 4 + 104 = 116 bytes. With 28 bytes of IPv4 and UDP header and a 16-byte
    // record header that is at least 160, so no more than 12 of the 40 fit into 2048 bytes.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(peer.Send("/fill", Message("s", text.c_str())));
    EXPECT_EQ(Lines(run, 40).size(), 40u);
    std::optional<std::string> stopped;
    // Takes the line out of the stream, which lets the check after the stop require that no second
    // one follows.
    while (auto line = run.StderrLine(5s))
        if (line->rfind("vantrel: recording stopped: ", 0) == 0) {
            stopped = line;
            break;
        }
    ASSERT_TRUE(stopped) << "no line for the failed recording";
    EXPECT_NE(stopped->find("cannot write " + capture.path + ": File too large (the run goes on)"),
              std::string::npos)
        << *stopped;

    ASSERT_TRUE(peer.Send("/after", Message("i", 1)));
    const std::vector<json> after = Lines(run, 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["address"], "/after");
    // The account: what the file holds, and every other datagram as not recorded.
    const std::vector<std::string> errors = Stop(run);
    EXPECT_FALSE(HasPrefix(errors, "vantrel: recording stopped")) << "the failure is said once";
    static const std::regex account(
        "vantrel: recorded (\\d+) datagrams in (.*); (\\d+) not recorded after the error "
        "\\(cannot write (.*): File too large\\)");
    // The shorter prefix "vantrel: record" finds the account even when its wording is off, so that
    // the regex check below can print the line it got.
    const auto said = std::find_if(errors.begin(), errors.end(), [](const std::string& line) {
        return line.rfind("vantrel: record", 0) == 0;
    });
    ASSERT_NE(said, errors.end()) << testing::PrintToString(errors);
    std::smatch field;
    ASSERT_TRUE(std::regex_match(*said, field, account)) << *said;
    // Where the file filled up is left open; the two counts together must give the 40 messages and
    // the one sent after the failure.
    EXPECT_EQ(std::stoul(field[1]) + std::stoul(field[3]), 41u) << *said;
    EXPECT_EQ(field[2], capture.path);
}

// A FIFO as the recording, whose writes block: with a reader that opened it
// and never reads (the writer fills it, then waits), or with no reader at all
// (the writer waits in its open). The run still answers a stop within a few
// seconds, with its account; a second stop ends it at once.
class BlockedRecording : public RecordReplay {
protected:
    void SetUp() override
    {
        fifo = TempPath("blocked.fifo");
        // A FIFO left behind by an aborted run would make mkfifo fail, as it does for any existing
        // path.
        std::filesystem::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    }
    void TearDown() override
    {
        // Runs after the test body, so the read end stays open for the whole test. If it closed
        // earlier, the writer's next write would fail with a broken pipe instead of blocking.
        if (reader >= 0) close(reader);
        std::filesystem::remove(fifo);
    }

    // `vantrel run --record FIFO`, bound, showing nothing on stdout.
    std::unique_ptr<ChildProcess> StartRecording(int port)
    {
        // Rate 0 and a filter that matches none of the messages keep stdout empty. These tests do
        // not read it, and a full pipe there would block the run for a reason other than the FIFO.
        auto run = std::make_unique<ChildProcess>(
            VANTREL_PROGRAM,
            std::vector<std::string>{"run", "--port", std::to_string(port), "--rate", "0", "--filter",
                                     "/nothing", "--seconds", "60", "--record", fifo});
        std::vector<std::string> seen;
        EXPECT_TRUE(run->Started() && run->WaitForStderr(kReady, 10s, seen)) << testing::PrintToString(seen);
        return run;
    }

    std::string fifo;
    // Stays -1 in the test without a reader, and TearDown then has nothing to close.
    int reader = -1;
};

TEST_F(BlockedRecording, AReaderThatNeverReadsLosesWhatIsSaidAndTheStopIsAnsweredWithTheAccount)
{
    // Opened before the run starts. Without O_NONBLOCK this open would wait for a writer, and the
    // writer is started by this same thread further down.
    reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int port = FreeUdpPort();
    auto run = StartRecording(port);
    // More than the FIFO (64 KiB) and the queue (4096 datagrams) take.
    UdpPeer sender;
    const std::string message =
        std::string("/fill\0\0\0,s\0\0", 12) + std::string(100, 'x') + std::string(4, '\0');
    // Of these 116-byte messages at most 564 fit into 65,536 bytes; with 4096 queued that is 4660,
    // so well over a thousand of the 6000 must be lost.
    for (int i = 0; i < 6000; ++i) {
        ASSERT_TRUE(sender.Send(port, message));
        // A short pause after every 50 datagrams lets the receiver keep up. Otherwise its socket
        // buffer could overflow, and datagrams dropped there never reach the recording and are not
        // in its count.
        if (i % 50 == 49) std::this_thread::sleep_for(1ms);
    }
    std::optional<std::string> lost;
    while (auto line = run->StderrLine(10s))
        if (line->rfind("vantrel: recording: ", 0) == 0) {
            lost = line;
            break;
        }
    ASSERT_TRUE(lost) << "no line while the writer is blocked";
    EXPECT_NE(lost->find(" not recorded in the last second: the disk writes fell behind (the run goes on)"),
              std::string::npos)
        << *lost;

    run->Signal(SIGINT);
    EXPECT_EQ(run->Wait(10s), 0) << "the stop waits for the writer a bounded time";
    const std::vector<std::string> errors = run->RemainingStderr();
    static const std::regex account(
        "vantrel: recorded (\\d+) datagrams in (.*); (\\d+) not recorded: the file took "
        "no writes in the last 2 s \\(a reader that stopped reading, a hung disk\\)");
    std::smatch field;
    // The search fills `field` as it goes and stops at the first match, so the groups read below
    // belong to the line in `said`.
    const auto said = std::find_if(errors.begin(), errors.end(), [&](const std::string& line) {
        return std::regex_match(line, field, account);
    });
    ASSERT_NE(said, errors.end()) << testing::PrintToString(errors);
    EXPECT_EQ(field[2], fifo);
    // More than a full queue: what still waited when the run stopped counts as not recorded,
    // together with what was turned away before.
    EXPECT_GT(std::stoul(field[3]), 4096u) << *said;
}

TEST_F(BlockedRecording, WithNoReaderTheStopIsAnsweredAndASecondStopEndsTheRunAtOnce)
{
    // 128 plus the signal number is the shell's convention for a process ended by a signal, here
    // 130. It tells the forced end from the orderly one, which exits with 0.
    struct Case {
        const char* name;
        int signals;
        int exitCode;
        const char* line;  // one of the lines
    } cases[] = {
        {"OneStop", 1, 0, "not recorded: the file took no writes in the last 2 s"},
        {"TwoStops", 2, 128 + SIGINT, "not recorded: the run was ended at once"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // That this returns with the receiver ready is part of the test: a writer stuck in its
        // open must not hold up the start of the run.
        auto run = StartRecording(FreeUdpPort());
        for (int i = 0; i < row.signals; ++i) {
            // Two signals sent at once would be taken as one.
            if (i > 0) std::this_thread::sleep_for(300ms);
            run->Signal(SIGINT);
        }
        EXPECT_EQ(run->Wait(10s), row.exitCode);
        const std::vector<std::string> errors = run->RemainingStderr();
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& line) {
            return line.find(row.line) != std::string::npos;
        })) << testing::PrintToString(errors);
        // Nothing was sent, so both counts are 0, and the account must still be given after either
        // kind of stop.
        EXPECT_TRUE(HasPrefix(errors, "vantrel: recorded 0 datagrams in " + fifo + "; 0 not recorded: "))
            << testing::PrintToString(errors);
    }
}

}  // namespace
}  // namespace vantrel::test
