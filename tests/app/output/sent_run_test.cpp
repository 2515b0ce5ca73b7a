// `vantrel run --json` fed by real senders: liblo's oscsend for every type it
// sends, Debian's python3 liblo for blobs and bundles, liblo itself for a
// bundle inside a bundle, and raw datagrams for
// what no library sends (a message without type tags, hostile bytes). Each
// line shows what was sent where the tree got something else.
#include "child_process.h"
#include "osc_bytes.h"
#include "test_ports.h"
#include "udp_peer.h"

#include <gtest/gtest.h>
#include <lo/lo.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Gives each test a running program with a port of its own. A test sends a datagram and then reads
// the lines it causes from stdout, in order. A line left unread would be taken for the answer to
// the next datagram, so each test has to read all the lines of one send before it relies on the
// next.
class SentRun : public testing::Test {
protected:
    void SetUp() override
    {
        // The port comes first, since both the command line and the line awaited below contain it.
        port = FreeUdpPort();
        program = std::make_unique<ChildProcess>(
            VANTREL_PROGRAM, std::vector<std::string>{"run", "--port", std::to_string(port), "--json",
                                                      "--seconds", "60", "--quiet"});
        // A fatal failure in SetUp keeps the test body from running, so the tests can use program
        // without checking it.
        ASSERT_TRUE(program->Started());
        std::vector<std::string> seen;
        // UDP drops a datagram silently when nobody listens yet. Waiting for this line keeps a
        // test from sending too early and then failing for want of an answer.
        ASSERT_TRUE(program->WaitForStderr(
            "vantrel: receiving OSC on 0.0.0.0:" + std::to_string(port) + " (UDP); Ctrl-C stops", 10s, seen));
    }

    // Runs a sender to its end.
    static void RunSender(const std::vector<std::string>& command)
    {
        ChildProcess sender(command.front(), std::vector<std::string>(command.begin() + 1, command.end()));
        // A fatal failure here leaves only this helper, not the test that called it. The test goes
        // on and fails again at its next read.
        ASSERT_TRUE(sender.Started());
        EXPECT_EQ(sender.Wait(10s), 0) << command.front();
    }

    // Reads the next line of stdout. With no line within five seconds it gives a JSON null, and
    // for a line that isn't JSON a discarded value, since parse is told not to throw. Neither is
    // an object, so a check with is_object() catches both.
    json NextObject()
    {
        auto line = program->StdoutLine(5s);
        if (!line) return nullptr;
        return json::parse(*line, nullptr, false);
    }

    // Puts the import and the target t in front of the body. The port is known only at run time,
    // so a script can't have it written in.
    std::string Python(const std::string& body) const
    {
        return "import liblo\nt = liblo.Address('127.0.0.1', " + std::to_string(port) + ")\n" + body;
    }

    int port = 0;
    // A pointer, because the process can be started only once SetUp has chosen the port.
    std::unique_ptr<ChildProcess> program;
};

// /o1 1, a bundle holding /n1 1, then /o2 2, as liblo writes them.
std::string NestedBundle()
{
    lo_bundle inner = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_message n1 = lo_message_new();
    lo_message_add_int32(n1, 1);
    lo_bundle_add_message(inner, "/n1", n1);
    lo_bundle outer = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_message o1 = lo_message_new();
    lo_message_add_int32(o1, 1);
    lo_bundle_add_message(outer, "/o1", o1);
    // Added between /o1 and /o2, so the inner bundle is the second of three elements. The test
    // that sends these bytes counts on this order.
    lo_bundle_add_bundle(outer, inner);
    lo_message o2 = lo_message_new();
    lo_message_add_int32(o2, 2);
    lo_bundle_add_message(outer, "/o2", o2);
    std::size_t size = 0;
    // Given a null target, liblo allocates the buffer itself and leaves it to the caller to free.
    // The size is needed for the copy, as the bytes contain zeros.
    void* data = lo_bundle_serialise(outer, nullptr, &size);
    std::string bytes(static_cast<const char*>(data), size);
    std::free(data);
    // Frees the inner bundle and the messages along with the outer one, so freeing them separately
    // as well would be a double free.
    lo_bundle_free_recursive(outer);
    return bytes;
}

// The first two entries of oscsend are checked against the output, so their order matters, and the
// types come without a comma. In the row for 16777217, args has 16777216, the float's value, and
// received has the integer as sent. A null received means the line must have no such key.
struct SenderCase {
    const char* name;
    std::vector<std::string> oscsend;  // address, types, values
    json args;                         // what the tree got
    json received;                     // what was sent; null where the two are the same
};

// In the rows a braced list becomes a JSON array, unless all its elements are pairs that begin
// with a string; then it becomes an object. So {16777217} is an array of one number, and {{"char",
// "x"}} is an object.
TEST_F(SentRun, OscsendsEveryTypeShowsAsSent)
{
    // clang-format off
    const SenderCase cases[] = {
        {"i f s whole", {"/ok", "ifs", "3", "0.75", "strings"}, {3, 0.75, "strings"}, nullptr},
        {"an integer the float rounds", {"/big", "i", "16777217"}, {16777216}, {16777217}},
        {"a double", {"/dbl", "d", "0.1"}, json::array(), {0.1}},
        {"a 64-bit integer", {"/h", "h", "9007199254740993"}, json::array(), {9007199254740993}},
        {"a toggle among others", {"/mix", "ifTs", "3", "0.5", "x"}, {3, 0.5, "x"}, {3, 0.5, true, "x"}},
        {"the tags without data", {"/tfni", "TFNI"}, json::array(), {true, false, nullptr, {{"infinitum", true}}}},
        {"a symbol and a character", {"/sc", "Sc", "name", "x"}, json::array(), {"name", {{"char", "x"}}}},
        {"a MIDI message", {"/midi", "m", "00903c7f"}, json::array(), {{{"midi", {0, 144, 60, 127}}}}},
    };
    // clang-format on
    for (const SenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> command = {"/usr/bin/oscsend", "127.0.0.1", std::to_string(port)};
        command.insert(command.end(), c.oscsend.begin(), c.oscsend.end());
        RunSender(command);
        // The line is read before the next sender starts, which keeps the rows from mixing.
        json line = NextObject();
        ASSERT_TRUE(line.is_object()) << line;
        EXPECT_EQ(line["args"], c.args) << line;
        // Has to come before the checks below: indexing a key that isn't there would add it to
        // line as null.
        if (c.received.is_null()) {
            EXPECT_FALSE(line.contains("received")) << line;
            continue;
        }
        EXPECT_EQ(line["received"]["address"], c.oscsend[0]) << line;
        // oscsend puts the comma in front of the types itself, so "ifTs" is expected back as
        // ",ifTs".
        EXPECT_EQ(line["received"]["types"], "," + c.oscsend[1]) << line;
        EXPECT_EQ(line["received"]["args"], c.received) << line;
        // Only the presence of a hint is checked, so its wording can change without breaking this
        // test.
        EXPECT_TRUE(line["received"]["hint"].is_string()) << line;
    }
}

TEST_F(SentRun, PythonLibloBlobsAndBundlesShowAsSent)
{
    // One process sends both, which makes three lines: one for the blob message and one for each
    // message in the bundle, in the bundle's order.
    RunSender(
        {"/usr/bin/python3", "-c",
         Python("liblo.send(t, liblo.Message('/blob', bytearray(b'abc'), 7))\n"
                "liblo.send(t, liblo.Bundle(liblo.Message('/b1', 1), liblo.Message('/b2', 2.5, 'x')))\n")});
    json blob = NextObject();
    // The line's own address is replaced by this text; what was sent is under received. YWJj is
    // the base64 form of abc.
    EXPECT_EQ(blob["address"], "NOT UNDERSTOOD") << blob;
    EXPECT_EQ(blob["received"]["args"], json::parse(R"([{"base64":"YWJj","length":3},7])")) << blob;
    json first = NextObject();
    EXPECT_EQ(first["address"], "/b1") << first;
    EXPECT_EQ(first["args"], json::array({1})) << first;
    EXPECT_FALSE(first.contains("received")) << first;
    json second = NextObject();
    EXPECT_EQ(second["address"], "/b2") << second;
    EXPECT_EQ(second["args"], json::array({2.5, "x"})) << second;
}

// received is compared in rows with a fault too. For tags ",[[i" and the integer 4 it is [[[4]]]:
// the outer brackets are the argument list, the inner two are the arrays, closed in the output
// although the message never closes them.
struct RawCase {
    const char* name;
    std::string bytes;
    const char* fault;  // null when the bytes are well-formed
    json received;      // what was sent, as far as it could be read
};

TEST_F(SentRun, RawBytesShowWhatWasSentOrWhyNot)
{
    // clang-format off
    const RawCase cases[] = {
        {"a double before an integer", OscPadded("/di") + OscPadded(",di") + Float64Bytes(0.125) + Be32(5),
         nullptr, {0.125, 5}},
        {"an array", OscPadded("/arr") + OscPadded(",[ii]") + Be32(1) + Be32(2), nullptr, {{1, 2}}},
        {"a time tag", OscPadded("/t") + OscPadded(",t") + Be64(1), nullptr, {{{"seconds", -2208988800.0}, {"raw", 1}}}},
        {"array brackets that never close", OscPadded("/open") + OscPadded(",[[i") + Be32(4),
         "an array's '[' has no ']'", json::parse("[[[4]]]")},
        {"a blob whose size runs past the end", OscPadded("/blob") + OscPadded(",ib") + Be32(4) + Be32(64) + "abcd",
         "a blob's size runs past the end of the message", {4}},
        {"an address of 130 characters, which the decoder cuts", OscPadded("/" + std::string(129, 'a')) +
         OscPadded(",i") + Be32(1), nullptr, {1}},
        {"a type tag string without its terminator", OscPadded("/tags") + ",iii",
         "no zero byte ends the type tag string", json::array()},
    };
    // clang-format on
    UdpPeer peer;
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(peer.Send(port, c.bytes));
        json line = NextObject();
        ASSERT_TRUE(line.is_object()) << line;
        // Each row here must produce received, even the long address with its plain integer, where
        // it is the address that differs. Asserting the key first also keeps the indexing below
        // from creating it.
        ASSERT_TRUE(line.contains("received")) << line;
        EXPECT_EQ(line["received"]["args"], c.received) << line;
        // A well-formed message must have no fault key at all; a null one would fail the test.
        if (c.fault)
            EXPECT_EQ(line["received"]["fault"], c.fault) << line;
        else
            EXPECT_FALSE(line["received"].contains("fault")) << line;
    }
}

TEST_F(SentRun, AMessageWithoutTypeTagsShowsItsBytesAndTheFix)
{
    UdpPeer peer;
    ASSERT_TRUE(peer.Send(port, OscPadded("/info") + Be32(1)));
    json line = NextObject();
    ASSERT_TRUE(line.is_object()) << line;
    EXPECT_EQ(line["received"]["address"], "/info") << line;
    // Absent type tags are shown as null, which tells them apart from a message whose tag string
    // is just a comma. The four bytes after the address are then shown as hex.
    EXPECT_TRUE(line["received"]["types"].is_null()) << line;
    EXPECT_EQ(line["received"]["bytes"], "00 00 00 01") << line;
    EXPECT_NE(line["received"]["hint"].get<std::string>().find("type tag string"), std::string::npos) << line;
}

TEST_F(SentRun, DatagramsNoMessageLineShowsGetALineOfTheirOwn)
{
    UdpPeer peer;
    // One peer sends everything in this test, so its port stays the same and each from can be
    // compared with this string.
    const std::string from = "127.0.0.1:" + std::to_string(peer.Port());
    ASSERT_TRUE(peer.Send(port, std::string("hello world")));
    json text = NextObject();
    EXPECT_EQ(text["from"], from) << text;
    EXPECT_EQ(text["datagram"]["kind"], "no OSC") << text;
    EXPECT_EQ(text["datagram"]["size"], 11) << text;
    EXPECT_EQ(text["datagram"]["bytes"], "68 65 6c 6c 6f 20 77 6f 72 6c 64") << text;

    // The length 8 keeps the zero byte, which building the string from the literal alone would
    // drop. Eight bytes are half of the 16 that a bundle's head takes.
    ASSERT_TRUE(peer.Send(port, std::string("#bundle\0", 8)));
    json shortBundle = NextObject();
    EXPECT_EQ(shortBundle["datagram"]["kind"], "refused") << shortBundle;
    EXPECT_EQ(shortBundle["datagram"]["reason"], "a bundle holds at least its 16-byte head") << shortBundle;

    ASSERT_TRUE(peer.Send(port, std::string(2000, 'x')));
    json tooLong = NextObject();
    EXPECT_EQ(tooLong["datagram"]["kind"], "too long") << tooLong;
    // The full size is reported even though the datagram is over the limit of 1518 bytes.
    EXPECT_EQ(tooLong["datagram"]["size"], 2000) << tooLong;
    EXPECT_EQ(tooLong["from"], from) << tooLong;

    // liblo writes the nested bundle (Debian's python3 liblo crashes on one).
    ASSERT_TRUE(peer.Send(port, NestedBundle()));
    json first = NextObject();
    EXPECT_EQ(first["address"], "/o1") << first;
    // /o1 gets its normal line before this one. The outer bundle has three elements, one was
    // shown, and the nested bundle is where it stopped; stoppedAt counts from one, so it is 2. /o2
    // comes after that point and isn't among those shown.
    json cut = NextObject();
    EXPECT_EQ(cut["datagram"]["kind"], "bundle cut") << cut;
    EXPECT_EQ(cut["datagram"]["elements"], 3) << cut;
    EXPECT_EQ(cut["datagram"]["shown"], 1) << cut;
    EXPECT_EQ(cut["datagram"]["stoppedAt"], 2) << cut;
}

// Starts its own process instead of using the fixture, because it needs --stats and the plain text
// line that comes without --json.
TEST(SentStats, ADatagramTooLongIsCountedInStats)
{
    const int port = FreeUdpPort();
    ChildProcess program(VANTREL_PROGRAM,
                         {"run", "--port", std::to_string(port), "--seconds", "60", "--quiet", "--stats"});
    ASSERT_TRUE(program.Started());
    std::vector<std::string> seen;
    ASSERT_TRUE(program.WaitForStderr(
        "vantrel: receiving OSC on 0.0.0.0:" + std::to_string(port) + " (UDP); Ctrl-C stops", 10s, seen));
    UdpPeer peer;
    // One byte over the limit of 1518, so a limit that is off by one shows up here.
    ASSERT_TRUE(peer.Send(port, std::string(1519, '/')));
    auto line = program.StdoutLine(5s);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line,
              "127.0.0.1:" + std::to_string(peer.Port()) +
                  " datagram of 1519 bytes refused: the receiver takes datagrams of up to 1518 bytes; send "
                  "shorter messages, or fewer messages in each bundle");
    // The totals are looked for in the last line of stderr, so the program is asked to stop and
    // has to exit with 0 before the rest is read.
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0);
    auto rest = program.RemainingStderr();
    // Asserted because back() on an empty vector is undefined.
    ASSERT_FALSE(rest.empty());
    EXPECT_NE(rest.back().find(" too_long=1"), std::string::npos) << rest.back();
}

}  // namespace
}  // namespace vantrel::test
