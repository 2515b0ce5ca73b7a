// The UDP datagram inside a captured frame, for each link type the replay
// reads, and the frames it must skip without reading past their bytes.
#include "capture_frames.h"
#include "fragment_reassembly.h"
#include "record_queue.h"
#include "udp_frame.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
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
        EXPECT_EQ(frame.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(frame.skip, c.skip);
            continue;
        }
        if (!frame.ok) continue;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame.payload), frame.length), kOsc);
        // The sender and the port it went to, as Ipv4Udp makes them.
        EXPECT_EQ(frame.source, htonl(INADDR_LOOPBACK));
        EXPECT_EQ(frame.sourcePort, 40000);
        EXPECT_EQ(frame.destinationPort, 5000);
    }
}

TEST(UdpFrame, OnlyTheLinkTypesItReadsAreKnown)
{
    for (int known : {DLT_EN10MB, DLT_LINUX_SLL, DLT_LINUX_SLL2, DLT_NULL, DLT_LOOP, DLT_RAW, DLT_IPV4})
        EXPECT_TRUE(app::KnownLinkType(known)) << known;
    for (int unknown : {DLT_IEEE802_11_RADIO, DLT_IPV6, DLT_PPP})
        EXPECT_FALSE(app::KnownLinkType(unknown)) << unknown;
}

// The pieces of one datagram as the frame reader hands them on.
std::vector<app::Ipv4Fragment> Pieces(const std::vector<std::string>& frames)
{
    std::vector<app::Ipv4Fragment> pieces;
    for (const std::string& frame : frames) {
        const app::UdpFrame read =
            app::ReadUdpFrame(DLT_RAW, reinterpret_cast<const unsigned char*>(frame.data()),
                              static_cast<std::uint32_t>(frame.size()));
        EXPECT_EQ(read.skip, FrameSkip::Fragment);
        pieces.push_back(read.fragment);
    }
    return pieces;
}

class Reassembly : public testing::Test {
protected:
    // A UDP datagram of 1000 bytes of payload, each byte its position, in pieces of 400 bytes.
    Reassembly()
    {
        for (int i = 0; i < 1000; ++i) payload += static_cast<char>(i * 7);
        packet = Ipv4Udp(payload);
        frames = Fragments(packet, 400, 77);
    }

    std::string Whole() const { return std::string(reassembly.Whole().begin(), reassembly.Whole().end()); }

    std::string payload;
    std::string packet;
    std::vector<std::string> frames;  // kept: the pieces point into them
    app::FragmentReassembly reassembly;
};

TEST_F(Reassembly, PiecesInAnyOrderGiveTheDatagramAtTheLastOne)
{
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}, {0, 0, 2, 1}};
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::PrintToString(order));
        const std::vector<app::Ipv4Fragment> pieces = Pieces(frames);
        ASSERT_EQ(pieces.size(), 3u);
        for (std::size_t i = 0; i + 1 < order.size(); ++i)
            EXPECT_FALSE(reassembly.Add(pieces[order[i]], 1000 * i, order[i] == 0));
        ASSERT_TRUE(reassembly.Add(pieces[order.back()], 5000, order.back() == 0));
        EXPECT_EQ(Whole(), packet.substr(20));
        EXPECT_TRUE(reassembly.WholeSelected()) << "the first piece's filter answer";
        const app::UdpFrame udp = app::ReadUdpDatagram(
            reassembly.Whole().data(), static_cast<std::uint32_t>(reassembly.Whole().size()), 0);
        ASSERT_TRUE(udp.ok);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(udp.payload), udp.length), payload);
    }
    reassembly.Finish();
    EXPECT_EQ(reassembly.Abandoned(), 0u);
}

TEST_F(Reassembly, PiecesOfDatagramsNeverCompletedAreCountedAndBounded)
{
    const std::vector<app::Ipv4Fragment> pieces = Pieces(frames);
    // A missing middle piece: the datagram waits until the capture ends.
    EXPECT_FALSE(reassembly.Add(pieces[0], 0, true));
    EXPECT_FALSE(reassembly.Add(pieces[2], 1, true));
    reassembly.Finish();
    EXPECT_EQ(reassembly.Abandoned(), 2u);

    // More than 30 s of capture time later, a first piece is given up.
    app::FragmentReassembly late;
    EXPECT_FALSE(late.Add(pieces[0], 0, true));
    EXPECT_FALSE(late.Add(pieces[1], 31'000'000'000, true));
    EXPECT_FALSE(late.Add(pieces[2], 31'000'000'001, true));
    EXPECT_EQ(late.Abandoned(), 1u);

    // The 65th datagram waiting pushes out the oldest.
    app::FragmentReassembly crowded;
    for (std::uint16_t id = 0; id < 65; ++id) {
        app::Ipv4Fragment piece = pieces[0];
        piece.id = id;
        EXPECT_FALSE(crowded.Add(piece, id, true));
    }
    EXPECT_EQ(crowded.Abandoned(), 1u);

    // Past the largest datagram, or a piece before the last that ends inside an 8-byte unit.
    app::FragmentReassembly damaged;
    app::Ipv4Fragment far = pieces[1];
    far.offset = 65528;
    EXPECT_FALSE(damaged.Add(far, 0, true));
    app::Ipv4Fragment odd = pieces[0];
    odd.length = 399;
    EXPECT_FALSE(damaged.Add(odd, 0, true));
    EXPECT_EQ(damaged.Abandoned(), 2u);
}

// Two datagrams with one identifier, their pieces interleaved, from another
// sender or to another receiver: each is put together from its own pieces.
TEST_F(Reassembly, PiecesGoTogetherBySourceDestinationAndIdentifier)
{
    std::string otherPayload(payload.rbegin(), payload.rend());
    const std::string otherPacket = Ipv4Udp(otherPayload);
    const std::vector<std::string> otherFrames = Fragments(otherPacket, 400, 77);
    struct Row {
        const char* name;
        void (*change)(app::Ipv4Fragment& piece);
    };
    const Row rows[] = {
        {"another sender", [](app::Ipv4Fragment& piece) { piece.source ^= 0x01000000u; }},
        {"another receiver", [](app::Ipv4Fragment& piece) { piece.destination ^= 0x01000000u; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        app::FragmentReassembly both;
        const std::vector<app::Ipv4Fragment> mine = Pieces(frames);
        std::vector<app::Ipv4Fragment> theirs = Pieces(otherFrames);
        for (app::Ipv4Fragment& piece : theirs) row.change(piece);
        for (std::size_t i = 0; i + 1 < mine.size(); ++i) {
            EXPECT_FALSE(both.Add(mine[i], 0, true));
            EXPECT_FALSE(both.Add(theirs[i], 0, true));
        }
        EXPECT_TRUE(both.Add(mine.back(), 0, true));
        EXPECT_EQ(std::string(both.Whole().begin(), both.Whole().end()), packet.substr(20));
        EXPECT_TRUE(both.Add(theirs.back(), 0, true));
        EXPECT_EQ(std::string(both.Whole().begin(), both.Whole().end()), otherPacket.substr(20));
        both.Finish();
        EXPECT_EQ(both.Abandoned(), 0u);
    }
}

TEST_F(Reassembly, TheFilterAnswerOfTheFirstPieceCountsForTheDatagram)
{
    const std::vector<app::Ipv4Fragment> pieces = Pieces(frames);
    EXPECT_FALSE(reassembly.Add(pieces[1], 0, true));
    EXPECT_FALSE(reassembly.Add(pieces[0], 1, false));
    ASSERT_TRUE(reassembly.Add(pieces[2], 2, true));
    EXPECT_FALSE(reassembly.WholeSelected());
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
