// The UDP datagram inside a captured frame, for each link type the replay
// reads, and the frames it must skip without reading past their bytes.
#include "capture_frames.h"
#include "record_queue.h"
#include "udp_frame.h"

#include <gtest/gtest.h>
#include <pcap/dlt.h>

namespace vantrel::test {
namespace {

using app::FrameSkip;

// An OSC message of 12 bytes: "/a" padded, ",i" padded, one int.
const std::string kOsc("/a\0\0,i\0\0\0\0\0\x07", 12);

struct FrameCase {
    const char* name;
    int linkType;
    std::string frame;
    bool ok;
    FrameSkip skip;  // when not ok
};

std::string Ethernet(const std::string& ip) { return LinkHeader(DLT_EN10MB) + ip; }

std::vector<FrameCase> FrameCases()
{
    const std::string ip = Ipv4Udp(kOsc);
    const std::string vlan = std::string(12, '\x02') + std::string("\x81\x00\x00\x05\x08\x00", 6) + ip;
    const std::string arp = std::string(12, '\x02') + std::string("\x08\x06", 2) + std::string(28, '\0');
    std::string ipv6 = ip;
    ipv6[0] = 0x60;
    return {
        {"RawIp", DLT_RAW, ip, true, {}},
        {"Ipv4", DLT_IPV4, ip, true, {}},
        {"Ethernet", DLT_EN10MB, Ethernet(ip), true, {}},
        // A short frame is padded to 60 bytes on the wire: the IPv4 length tells.
        {"EthernetPadded", DLT_EN10MB, Ethernet(ip) + std::string(20, '\xee'), true, {}},
        {"EthernetVlan", DLT_EN10MB, vlan, true, {}},
        {"LinuxCooked", DLT_LINUX_SLL, LinkHeader(DLT_LINUX_SLL) + ip, true, {}},
        {"LinuxCookedV2", DLT_LINUX_SLL2, LinkHeader(DLT_LINUX_SLL2) + ip, true, {}},
        {"BsdLoopback", DLT_NULL, LinkHeader(DLT_NULL) + ip, true, {}},
        {"OpenBsdLoopback", DLT_LOOP, LinkHeader(DLT_LOOP) + ip, true, {}},
        {"IpOptions", DLT_RAW, Ipv4Udp(kOsc, {.optionWords = 2}), true, {}},
        {"Arp", DLT_EN10MB, arp, false, FrameSkip::NotUdp},
        {"Tcp", DLT_RAW, Ipv4Udp(kOsc, {.protocol = 6}), false, FrameSkip::NotUdp},
        {"Ipv6", DLT_RAW, ipv6, false, FrameSkip::NotUdp},
        {"LoopbackIpv6", DLT_NULL, std::string("\x1e\0\0\0", 4) + ip, false, FrameSkip::NotUdp},
        {"Empty", DLT_RAW, "", false, FrameSkip::Truncated},
        {"EthernetHeaderCut", DLT_EN10MB, Ethernet(ip).substr(0, 13), false, FrameSkip::Truncated},
        {"CookedHeaderCut", DLT_LINUX_SLL2, LinkHeader(DLT_LINUX_SLL2).substr(0, 19), false,
         FrameSkip::Truncated},
        {"IpHeaderCut", DLT_RAW, ip.substr(0, 19), false, FrameSkip::Truncated},
        // The snapshot length cut the payload: the IPv4 length is more than was captured.
        {"PayloadCut", DLT_RAW, ip.substr(0, ip.size() - 1), false, FrameSkip::Truncated},
        {"OptionsPastTheEnd", DLT_RAW, Ipv4Udp("", {.optionWords = 10}).substr(0, 40), false,
         FrameSkip::Truncated},
        {"UdpLengthTooLong", DLT_RAW, Ipv4Udp(kOsc, {.udpLengthChange = 1}), false, FrameSkip::Truncated},
        {"UdpLengthBelowHeader", DLT_RAW, Ipv4Udp(kOsc, {.udpLengthChange = -13}), false,
         FrameSkip::Truncated},
        {"FirstFragment", DLT_RAW, Ipv4Udp(kOsc, {.fragment = 0x2000}), false, FrameSkip::Fragment},
        {"LaterFragment", DLT_RAW, Ipv4Udp(kOsc, {.fragment = 0x0003}), false, FrameSkip::Fragment},
    };
}

TEST(UdpFrame, EachLinkTypeGivesThePayloadAndDamageIsSkipped)
{
    for (const FrameCase& c : FrameCases()) {
        SCOPED_TRACE(c.name);
        // A copy of exactly the frame's size, so that a read past it shows under the sanitizer.
        std::vector<unsigned char> bytes(c.frame.begin(), c.frame.end());
        const app::UdpFrame frame =
            app::ReadUdpFrame(c.linkType, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_EQ(frame.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(frame.skip, c.skip);
            continue;
        }
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame.payload), frame.length), kOsc);
    }
}

TEST(UdpFrame, OnlyTheLinkTypesItReadsAreKnown)
{
    for (int known : {DLT_EN10MB, DLT_LINUX_SLL, DLT_LINUX_SLL2, DLT_NULL, DLT_LOOP, DLT_RAW, DLT_IPV4})
        EXPECT_TRUE(app::KnownLinkType(known)) << known;
    for (int unknown : {DLT_IEEE802_11_RADIO, DLT_IPV6, DLT_PPP})
        EXPECT_FALSE(app::KnownLinkType(unknown)) << unknown;
}

TEST(RecordQueue, AFullRingCountsTheLossAndKeepsTheOrder)
{
    app::RecordQueue queue(2);
    for (std::uint32_t length : {1u, 2u}) {
        app::RecordedDatagram* slot = queue.Reserve();
        ASSERT_NE(slot, nullptr);
        slot->length = length;
        queue.Push();
    }
    EXPECT_EQ(queue.Reserve(), nullptr);
    EXPECT_EQ(queue.Lost(), 1u);
    ASSERT_NE(queue.Front(), nullptr);
    EXPECT_EQ(queue.Front()->length, 1u);
    queue.Pop();
    // The freed slot takes the next datagram, behind the one still queued.
    app::RecordedDatagram* slot = queue.Reserve();
    ASSERT_NE(slot, nullptr);
    slot->length = 3;
    queue.Push();
    for (std::uint32_t length : {2u, 3u}) {
        ASSERT_NE(queue.Front(), nullptr);
        EXPECT_EQ(queue.Front()->length, length);
        queue.Pop();
    }
    EXPECT_EQ(queue.Front(), nullptr);
    EXPECT_EQ(queue.Lost(), 1u);
}

}  // namespace
}  // namespace vantrel::test
