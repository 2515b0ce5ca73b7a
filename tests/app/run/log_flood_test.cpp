// One datagram writes a bounded number of log lines: `vantrel run` given a
// message of 1400 unknown type tags writes each distinct line once, and after
// the cycle how many more times it came.
#include "child_process.h"
#include "udp_peer.h"

#include <gtest/gtest.h>

#include <csignal>

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;

// "/x\0\0" | "," and 1400 'd', padded | nothing more: 1408 bytes.
std::string UnknownTags()
{
    std::string message("/x\0\0,", 5);
    message.append(1400, 'd');
    message.resize(1408, '\0');
    return message;
}

TEST(LogFlood, OneDatagramOfUnknownTagsWritesEachLineOnceWithItsCount)
{
    // A port that no socket holds: the system's pick for a socket now closed.
    const int port = UdpPeer().Port();
    ASSERT_GT(port, 0);
    ChildProcess child(VANTREL_PROGRAM, {"run", "--ip", "127.0.0.1", "--port", std::to_string(port),
                                         "--seconds", "30", "--quiet"});
    ASSERT_TRUE(child.Started());
    std::vector<std::string> seen;
    ASSERT_TRUE(child.WaitForStderr(
        "vantrel: receiving OSC on 127.0.0.1:" + std::to_string(port) + " (UDP); Ctrl-C stops", 10s, seen));
    UdpPeer peer;
    ASSERT_TRUE(peer.Bound());
    ASSERT_TRUE(peer.Send(port, UnknownTags()));
    ASSERT_TRUE(child.StdoutLine(5s).has_value()) << "the message was not shown";
    std::vector<std::string> lines;
    ASSERT_TRUE(child.WaitForStderr(
        "message Tagsifter: OSC format not understood (125 more times in this cycle)", 5s, lines));
    child.Signal(SIGTERM);
    EXPECT_EQ(child.Wait(10s), 0);
    for (const std::string& line : child.RemainingStderr()) lines.push_back(line);

    // The 126 tags kept after the first of 127 characters, each unknown.
    const std::vector<std::string> expected = {
        "warning Tagsifter: Type Tag data loss, cut to 127 characters",
        "message Tagsifter: unknown Type Tag = d",
        "message Tagsifter: OSC format not understood",
        "message Tagsifter: unknown Type Tag = d (125 more times in this cycle)",
        "message Tagsifter: OSC format not understood (125 more times in this cycle)",
    };  // the receiver's shut-down line is hidden by --quiet
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace vantrel::test
