// The --stats account over the default tree in one process: what counts as a
// datagram and as a refusal.
#include "default_tree.h"
#include "event_printer.h"
#include "run_stats.h"

#include "log_capture.h"
#include "module_loader.h"
#include "osc_bytes.h"
#include "test_ports.h"
#include "udp_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace vantrel::app {
namespace {

using test::FreeUdpPort;
using test::OscBundle;
using test::OscMessage;

// Mixes messages, a bundle, refused input and an empty datagram, so that the account has to keep
// the two counts apart: a datagram can add to both, to one or to neither.
TEST(RunStats, CountsDatagramsMessagesAndRefusals)
{
    test::LogCapture log;
    const int port = FreeUdpPort();
    Tree tree(DefaultPluginDir());
    std::string error;
    ASSERT_TRUE(BuildDefaultTree(tree, {"127.0.0.1", port, 4}, &error)) << error;
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    EventPrinter printer(sink, OutputStyle::Text);
    printer.Attach(tree);
    RunStats stats(tree);
    // Counts straight after each run, so that no cycle's outcome goes unaccounted.
    auto cycle = [&] {
        tree.TheCycle().Run();
        stats.Count(tree.TheCycle());
    };
    cycle();  // binds

    test::UdpPeer peer;
    ASSERT_TRUE(peer.Bound());
    const std::string datagrams[] = {
        OscMessage("/one", {1}),                                      // datagram, 1 line
        OscBundle({OscMessage("/a", {}), OscMessage("/b", {2.0f})}),  // datagram, 2 lines
        "no osc",                                                     // datagram, refused
        OscBundle({OscMessage("/c", {}), OscBundle({})}),             // datagram, 1 line, refused (nested)
        std::string(1600, '/'),                                       // refused by the receiver
        "",                                                           // nothing: result 0
    };
    for (const std::string& datagram : datagrams) ASSERT_TRUE(peer.Send(port, datagram));
    // Stops at 6 though the full sum is 7: the first four datagrams give 4 plus 2 refusals, so the
    // oversized one may still be waiting here.
    for (int i = 0; i < 3000 && stats.Datagrams() + stats.Refusals() < 6; ++i) {
        cycle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // These extra cycles take in the oversized and the empty datagram, and would show a count that
    // goes too high.
    for (int i = 0; i < 20; ++i) cycle();
    EXPECT_EQ(stats.Datagrams(), 4u);
    EXPECT_EQ(stats.Refusals(), 3u);
    // 1 + 2 + 0 + 1 lines: the bundle with a refused nested part still shows its /c.
    EXPECT_EQ(printer.LinesWritten(), 4u);
    // The cycle count depends on timing, so it is read back from the account; messages and drops
    // are the caller's arguments.
    EXPECT_EQ(stats.Line(printer.LinesWritten(), 12), "stats cycles=" + std::to_string(stats.Cycles()) +
                                                          " datagrams=4 messages=4 refusals=3 dropped=12");
    EXPECT_EQ(stats.Line(0, std::nullopt).substr(stats.Line(0, std::nullopt).rfind(' ')), " dropped=n/a");
    std::fclose(sink);
}

}  // namespace
}  // namespace vantrel::app
