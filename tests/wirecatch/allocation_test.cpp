// After the set-up, an evaluation allocates nothing, whatever it receives:
// counted across the whole GetFloat, with the host's channels already grown
// to the largest content they are given. Native GCC build only.
#include "alloc_counter.h"
#include "datagrams.h"
#include "float_bits.h"
#include "debug_sink.h"
#include "module_loader.h"
#include "test_ports.h"
#include "udp_peer.h"
#include "wirecatch_rig.h"

#include "cycle_clock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace vantrel::test {
namespace {

// A sink that only counts, so that the lines themselves allocate nothing.
void CountLine(const DebugLine&, void* count) { ++*static_cast<int*>(count); }

struct Evaluation {
    const char* name;
    float mode;
    std::string datagram;  // empty with `send` false: nothing waiting
    bool send;
    float result;
    int lines;
};

TEST(WirecatchAllocations, EvaluationAfterTheSetUpAllocatesNothing)
{
    const int port = FreeUdpPort();
    WirecatchRig rig(DefaultPluginDir(), {.port = static_cast<float>(port)});
    UdpPeer sender;
    int lines = 0;
    SetDebugSink(CountLine, &lines);
    ASSERT_EQ(rig.Evaluate(), 0.0f);

    const std::string text1518(1518, 't');
    // Grow the outputs to their largest content, and let every call the
    // evaluation makes run once.
    for (float mode : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) {
        rig.SetMode(mode);
        ASSERT_TRUE(sender.Send(port, mode == 5.0f ? ByteRun(499) : mode == 4.0f ? ByteRun(1518) : text1518));
        rig.ReceiveNext();
        ASSERT_EQ(rig.senderPort->GetFloat(), static_cast<float>(sender.Port()));
    }

    const Evaluation cases[] = {
        {"text", 0, "hello", true, 5, 0},
        {"longest text", 0, text1518, true, 1518, 0},
        {"value", 1, LittleEndianFloats({1.0f}), true, 4, 0},
        {"value of a wrong length", 1, "abcde", true, 0, 0},
        {"vector", 2, LittleEndianFloats({1.0f, 2.0f, 3.0f}), true, 12, 0},
        {"matrix", 3, std::string(64, 'm'), true, 64, 0},
        {"whole buffer", 4, ByteRun(1518), true, 1518, 0},
        {"empty buffer", 4, "", true, 0, 0},
        {"hex", 5, ByteRun(499), true, 499, 1},
        {"hex aborted", 5, ByteRun(500), true, 500, 2},
        {"mode out of range", 6, "x", true, 1, 1},
        {"oversized", 0, std::string(1519, 'o'), true, -10040, 1},
        {"nothing waiting", 0, "", false, 0, 0},
    };
    for (const Evaluation& row : cases) {
        SCOPED_TRACE(row.name);
        rig.SetMode(row.mode);
        // Loopback datagrams are queued before sendto returns on Linux.
        if (row.send) {
            ASSERT_TRUE(sender.Send(port, row.datagram));
        }
        lines = 0;
        vantrel::AdvanceCycle();
        const std::size_t before = AllocationCount();
        const float result = rig.receiver->GetFloat();
        const std::size_t allocations = AllocationCount() - before;
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(lines, row.lines);
        EXPECT_EQ(allocations, 0u);
    }
    SetDebugSink(nullptr, nullptr);
}

}  // namespace
}  // namespace vantrel::test
