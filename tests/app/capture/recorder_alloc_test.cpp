// The recorder's side of the cycle allocates nothing: the default tree takes
// datagrams from a real socket, the recorder queues each one, and its writer
// thread puts them in the file that the replay's reader then finds them in.
#include "alloc_counter.h"
#include "capture_reader.h"
#include "default_tree.h"
#include "recorder.h"
#include "temp_path.h"
#include "udp_peer.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

TEST(RecorderCycle, QueuesEveryDatagramWithoutAllocating)
{
    const TempFile capture("alloc.pcap");
    const std::string& path = capture.path;
    UdpPeer sender;
    int port = 0;
    {
        UdpPeer probe;
        port = probe.Port();
    }
    Tree tree(DefaultPluginDir());
    std::string error;
    ASSERT_TRUE(app::BuildDefaultTree(tree, {"127.0.0.1", port, 4}, &error)) << error;
    constexpr int kDatagrams = 200;
    std::size_t allocations = 0;
    {
        app::Recorder recorder;
        ASSERT_EQ(recorder.Start(tree, path, &error), 0) << error;
        tree.TheCycle().Run();  // the receiver's set-up
        recorder.AfterCycle(tree.TheCycle());
        for (int i = 0; i < kDatagrams; ++i) {
            // Lengths from 8 to 1400: a longer datagram than the one before does not grow anything.
            const std::string message = "/n" + std::string(6 + i * 7 % 1393, '\0');
            ASSERT_TRUE(sender.Send(port, message));
            tree.TheCycle().Run();
            const std::size_t before = AllocationCount();
            recorder.AfterCycle(tree.TheCycle());
            allocations += AllocationCount() - before;
        }
    }
    EXPECT_EQ(allocations, 0u);

    app::CaptureReader reader;
    ASSERT_TRUE(reader.Open(path, "", &error)) << error;
    app::CaptureDatagram datagram;
    app::SkipReason reason{};
    int read = 0;
    while (reader.Next(datagram, reason, &error) == app::CaptureReader::Step::Datagram) {
        EXPECT_EQ(datagram.length, 8u + read * 7 % 1393) << read;
        ++read;
    }
    EXPECT_EQ(read, kDatagrams);
}

}  // namespace
}  // namespace vantrel::test
