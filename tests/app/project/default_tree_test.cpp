// The default tree inside one process, with real datagrams on 127.0.0.1 from
// the system's own sockets: what the monitor shows, and what the tree leaves
// behind when it goes.
#include "default_tree.h"
#include "float_bits.h"
#include "output_format.h"

#include "number_text.h"

#include "log_capture.h"
#include "module_loader.h"
#include "monitor.h"
#include "osc_bytes.h"
#include "test_ports.h"
#include "udp_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

#if defined(__linux__)
#include "open_descriptors.h"
#endif

namespace vantrel::app {
namespace {

using test::FreeUdpPort;
using test::LittleEndianFloats;
using test::OscBundle;
using test::OscMessage;
using test::UdpPeer;
#if defined(__linux__)
using test::OpenDescriptors;
#endif

// Fixture for one peer, one captured log and a tree that each test builds and may replace.
// Datagrams go out through `peer`, cycles carry them through the tree, and the monitor's sink
// appends one JSON line per report to `lines`, which the tests compare whole. Build must come
// before the first send, since the first cycle opens the socket.
class DefaultTree : public testing::Test {
protected:
    // Builds the tree on 127.0.0.1:`port` and runs the first cycle, which binds.
    void Build(int mode, int port)
    {
        // The new Tree is constructed before the assignment destroys an old one, so a test that
        // builds repeatedly resets `tree` first.
        tree = std::make_unique<Tree>(DefaultPluginDir());
        std::string error;
        ASSERT_TRUE(BuildDefaultTree(*tree, {"127.0.0.1", port, mode}, &error)) << error;
        // The sink is set before the first cycle so that no report can precede it. The cast is
        // unchecked and relies on the default tree giving the id "monitor" to a MonitorChannel.
        static_cast<MonitorChannel*>(tree->Find("monitor"))->SetSink(Collect, this);
        tree->TheCycle().Run();
        auto texts = log.Texts();
        // A refused bind fails here, and not later as a puzzling lack of lines.
        ASSERT_NE(std::find(texts.begin(), texts.end(), "message Wirecatch: socketsetup OK."), texts.end());
    }

    // Runs cycles until `count` lines were shown, then a few more, so that a
    // line too many shows too. Loopback delivers at once; the bound only ends
    // a failing test.
    void RunUntil(std::size_t count)
    {
        // With at least 1 ms per cycle, a missing line is waited for at least 3 seconds.
        for (int i = 0; i < 3000 && lines.size() < count; ++i) Cycle();
        for (int i = 0; i < 20; ++i) Cycle();
    }

    void Cycle()
    {
        tree->TheCycle().Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::string From() const { return "\"from\":\"127.0.0.1:" + std::to_string(peer.Port()) + "\""; }

    static void Collect(const MonitorReport& report, void* context)
    {
        // The sink is a plain function with a context pointer, so `this` from Build comes back
        // here to reach the fixture.
        auto& self = *static_cast<DefaultTree*>(context);
        std::string line;
        // The constant 0 gives the "cycle":0 of the expected lines, however many cycles a datagram
        // needed.
        FormatReport(line, report, 0, OutputStyle::Json);
        self.lines.push_back(line);
    }

    // Declared first and so destroyed last: the capture outlives the tree.
    test::LogCapture log;
    UdpPeer peer;
    std::unique_ptr<Tree> tree;
    std::vector<std::string> lines;
};

TEST_F(DefaultTree, ShowsEveryMessageOnceInOrderAloneOrInBundles)
{
    const int port = FreeUdpPort();
    Build(4, port);
    ASSERT_TRUE(peer.Bound());
    ASSERT_TRUE(peer.Send(port, OscMessage("/one", {1})));
    ASSERT_TRUE(peer.Send(port, OscBundle({OscMessage("/two", {2.5f})})));
    // The middle element has no arguments: the walk goes on past it.
    ASSERT_TRUE(peer.Send(port, OscBundle({OscMessage("/three", {std::string("a")}), OscMessage("/four", {}),
                                           OscMessage("/five", {5, std::string("b"), -0.5f})})));
    // Three datagrams carry 1 + 1 + 3 = 5 messages, and each message makes its own line.
    RunUntil(5);
    const std::string head = "{\"cycle\":0," + From();
    EXPECT_EQ(lines,
              (std::vector<std::string>{head + R"(,"address":"/one","types":",i","args":[1]})",
                                        head + R"(,"address":"/two","types":",f","args":[2.5]})",
                                        head + R"(,"address":"/three","types":",s","args":["a"]})",
                                        head + R"(,"address":"/four","types":",","args":[]})",
                                        head + R"(,"address":"/five","types":",isf","args":[5,"b",-0.5]})"}));
}

TEST_F(DefaultTree, ShowsNothingForWhatIsNoOscPacketAndGoesOnReceiving)
{
    const int port = FreeUdpPort();
    Build(4, port);
    ASSERT_TRUE(peer.Bound());
    std::string truncated = OscBundle({OscMessage("/cut", {1, 2})});
    // The bundle has a 16-byte head, a 4-byte size and a 20-byte message, 40 bytes in all. Cut to
    // 34, it still announces 20 bytes but holds only 14 of them.
    truncated.resize(truncated.size() - 6);
    const std::string datagrams[] = {
        "xyz\xff\n/fake",         // neither / nor #
        truncated,                // an element running past the end
        std::string(2000, '/'),   // longer than the receiver takes
        "",                       // empty
        OscBundle({}),            // a bundle without elements
        std::string("/ab\0", 4),  // a message too short to decode
    };
    for (const std::string& datagram : datagrams) ASSERT_TRUE(peer.Send(port, datagram));
    // The valid message goes last: its line shows that the receiver got past the bad datagrams,
    // and being the only line it shows that none of them was displayed.
    ASSERT_TRUE(peer.Send(port, OscMessage("/after", {7})));
    RunUntil(1);
    EXPECT_EQ(lines, (std::vector<std::string>{"{\"cycle\":0," + From() +
                                               R"(,"address":"/after","types":",i","args":[7]})"}));
    const auto texts = log.Texts();
    // Silence on the monitor is not silence in the log. 10040 is Winsock's code for a datagram
    // longer than the buffer, expected on every platform.
    for (const char* line :
         {"message Sheafsifter: bundle start not understood", "message Wirecatch: recvfrom failed: -10040"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
}

// One datagram and the JSON tail it must produce, without the closing brace, which the comparison
// adds.
struct ModeCase {
    int mode;
    std::string datagram;
    std::string shown;  // after "from"
};

TEST_F(DefaultTree, EachOtherModeShowsItsOutput)
{
    std::string matrixBytes;
    std::string matrixData;
    // Sixteen floats from 0 to 7.5 in steps of a half make 64 bytes and the text 0,0.5,1 and so
    // on. Halves are exact in binary, so the text needs no rounding.
    for (int i = 0; i < 16; ++i) {
        matrixBytes += LittleEndianFloats({static_cast<float>(i) / 2});
        matrixData += (i ? "," : "") + FloatText(static_cast<float>(i) / 2);
    }
    // Mode 4 is left out because the OSC tests cover it. Mode 5 appears twice, once for plain hex
    // and once for input too long to be written out.
    const ModeCase cases[] = {
        {0, "hello", R"("mode":"text","data":"hello")"},
        {1, LittleEndianFloats({1.0f}), R"("mode":"value","data":1)"},
        {2, LittleEndianFloats({1.0f, -2.5f, 3.0f}), R"("mode":"vector","data":[1,-2.5,3])"},
        {3, matrixBytes, R"("mode":"matrix","data":[)" + matrixData + "]"},
        {5, "\x0a\xff", R"("mode":"hex","data":"0AFF")"},
        {5, std::string(500, 'x'), R"("mode":"hex","data":"aborted ...")"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // The fixture lives through the whole loop, so lines of the previous mode would otherwise
        // count towards RunUntil.
        lines.clear();
        const int port = FreeUdpPort();
        Build(c.mode, port);
        ASSERT_TRUE(peer.Send(port, c.datagram));
        RunUntil(1);
        EXPECT_EQ(lines, (std::vector<std::string>{"{\"cycle\":0," + From() + "," + c.shown + "}"}));
        tree.reset();
    }
}

TEST_F(DefaultTree, AValueOfTheWrongLengthShowsNothing)
{
    const int port = FreeUdpPort();
    Build(1, port);
    // Eight bytes are no single float. The four-byte datagram after it proves that the receiver
    // still works and that the first was dropped, not just late.
    ASSERT_TRUE(peer.Send(port, LittleEndianFloats({1.0f, 2.0f})));
    ASSERT_TRUE(peer.Send(port, LittleEndianFloats({3.0f})));
    RunUntil(1);
    EXPECT_EQ(lines, (std::vector<std::string>{"{\"cycle\":0," + From() + R"(,"mode":"value","data":3})"}));
}

#if defined(__linux__)
TEST_F(DefaultTree, BuildingRunningAndDestroyingLeavesNoDescriptorOpen)
{
    const int port = FreeUdpPort();
    ASSERT_TRUE(peer.Bound());
    // Counted once the peer's socket is open, so that only descriptors of the trees can change the
    // number.
    const std::size_t before = OpenDescriptors();
    // One descriptor left behind per round would add up to 40 at the end.
    for (int round = 0; round < 40; ++round) {
        lines.clear();
        Build(4, port);
        ASSERT_TRUE(peer.Send(port, OscMessage("/round", {round})));
        for (int i = 0; i < 3000 && lines.empty(); ++i) Cycle();
        ASSERT_EQ(lines.size(), 1u) << "round " << round;
        tree.reset();
        // Empties the log so that the next Build has to find its own setup message, not one from
        // an earlier round.
        log.Clear();
    }
    EXPECT_EQ(OpenDescriptors(), before);
}
#endif

}  // namespace
}  // namespace vantrel::app
