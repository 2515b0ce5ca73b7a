#include "udp_frame.h"

#include <pcap/dlt.h>

#include <cstring>

namespace vantrel::app {
namespace {

constexpr std::uint32_t kEtherIpv4 = 0x0800;
constexpr std::uint32_t kEtherVlan = 0x8100;
constexpr std::uint32_t kEtherQinQ = 0x88A8;
constexpr std::uint32_t kLoopbackIpv4 = 2;  // AF_INET, the same on every system
constexpr unsigned char kProtocolUdp = 17;

std::uint32_t Read16(const unsigned char* at) { return (at[0] << 8) | at[1]; }

UdpFrame Skip(FrameSkip why)
{
    UdpFrame frame;
    frame.skip = why;
    return frame;
}

// The IPv4 packet that starts at `ip`, `left` bytes of it captured.
UdpFrame ReadIpv4(const unsigned char* ip, std::uint32_t left)
{
    if (left < 1) return Skip(FrameSkip::Truncated);
    if ((ip[0] >> 4) != 4) return Skip(FrameSkip::NotUdp);
    if (left < 20) return Skip(FrameSkip::Truncated);
    const std::uint32_t headerLength = (ip[0] & 0x0F) * 4u;
    const std::uint32_t totalLength = Read16(ip + 2);
    // A total below the header is damage; Ethernet may pad past the total.
    if (headerLength < 20 || totalLength < headerLength) return Skip(FrameSkip::Truncated);
    if (ip[9] != kProtocolUdp) return Skip(FrameSkip::NotUdp);
    const std::uint32_t flagsAndOffset = Read16(ip + 6);
    constexpr std::uint32_t kMoreFragments = 0x2000;
    const bool whole = (flagsAndOffset & (kMoreFragments | 0x1FFF)) == 0;
    std::uint32_t source = 0;
    std::memcpy(&source, ip + 12, 4);
    if (totalLength > left) {
        UdpFrame cut = Skip(FrameSkip::Truncated);
        if (!whole || left < headerLength + 8) return cut;
        UdpFrame head = ReadUdpDatagram(ip + headerLength, totalLength - headerLength, source);
        if (!head.ok) return cut;
        head.ok = false;
        head.skip = FrameSkip::Truncated;
        head.payload = nullptr;
        head.cutLength = head.length;
        head.length = 0;
        return head;
    }
    if (whole) return ReadUdpDatagram(ip + headerLength, totalLength - headerLength, source);
    UdpFrame frame = Skip(FrameSkip::Fragment);
    Ipv4Fragment& piece = frame.fragment;
    piece.source = source;
    std::memcpy(&piece.destination, ip + 16, 4);
    piece.id = static_cast<std::uint16_t>(Read16(ip + 4));
    piece.offset = (flagsAndOffset & 0x1FFF) * 8;
    piece.more = (flagsAndOffset & kMoreFragments) != 0;
    piece.bytes = ip + headerLength;
    piece.length = totalLength - headerLength;
    return frame;
}

// An Ethernet frame, with up to two VLAN tags.
UdpFrame ReadEthernet(const unsigned char* frame, std::uint32_t captured)
{
    std::uint32_t at = 12;
    for (int tags = 0; tags <= 2; ++tags) {
        if (captured < at + 2) return Skip(FrameSkip::Truncated);
        const std::uint32_t type = Read16(frame + at);
        if (type == kEtherIpv4) return ReadIpv4(frame + at + 2, captured - at - 2);
        if (type != kEtherVlan && type != kEtherQinQ) return Skip(FrameSkip::NotUdp);
        at += 4;
    }
    return Skip(FrameSkip::NotUdp);
}

// A link header of `length` bytes whose protocol is the 16-bit word at `typeAt`.
UdpFrame ReadCooked(const unsigned char* frame, std::uint32_t captured, std::uint32_t length,
                    std::uint32_t typeAt)
{
    if (captured < length) return Skip(FrameSkip::Truncated);
    if (Read16(frame + typeAt) != kEtherIpv4) return Skip(FrameSkip::NotUdp);
    return ReadIpv4(frame + length, captured - length);
}

// BSD loopback: a 4-byte address family, in the capturing machine's byte
// order (DLT_NULL) or in network order (DLT_LOOP).
UdpFrame ReadLoopback(const unsigned char* frame, std::uint32_t captured)
{
    if (captured < 4) return Skip(FrameSkip::Truncated);
    const std::uint32_t big = (frame[0] << 24) | (frame[1] << 16) | (frame[2] << 8) | frame[3];
    const std::uint32_t little = (frame[3] << 24) | (frame[2] << 16) | (frame[1] << 8) | frame[0];
    if (big != kLoopbackIpv4 && little != kLoopbackIpv4) return Skip(FrameSkip::NotUdp);
    return ReadIpv4(frame + 4, captured - 4);
}

}  // namespace

UdpFrame ReadUdpDatagram(const unsigned char* udp, std::uint32_t length, std::uint32_t source)
{
    if (length < 8) return Skip(FrameSkip::Truncated);
    const std::uint32_t udpLength = Read16(udp + 4);
    if (udpLength < 8 || udpLength > length) return Skip(FrameSkip::Truncated);
    UdpFrame frame;
    frame.ok = true;
    frame.payload = udp + 8;
    frame.length = udpLength - 8;
    frame.source = source;
    frame.sourcePort = static_cast<std::uint16_t>(Read16(udp));
    frame.destinationPort = static_cast<std::uint16_t>(Read16(udp + 2));
    return frame;
}

bool KnownLinkType(int linkType)
{
    switch (linkType) {
    case DLT_EN10MB:
    case DLT_LINUX_SLL:
    case DLT_LINUX_SLL2:
    case DLT_NULL:
    case DLT_LOOP:
    case DLT_RAW:
    case DLT_IPV4: return true;
    default: return false;
    }
}

UdpFrame ReadUdpFrame(int linkType, const unsigned char* frame, std::uint32_t captured)
{
    switch (linkType) {
    case DLT_EN10MB: return ReadEthernet(frame, captured);
    case DLT_LINUX_SLL: return ReadCooked(frame, captured, 16, 14);
    case DLT_LINUX_SLL2: return ReadCooked(frame, captured, 20, 0);
    case DLT_NULL:
    case DLT_LOOP: return ReadLoopback(frame, captured);
    case DLT_RAW:
    case DLT_IPV4: return ReadIpv4(frame, captured);
    default: return Skip(FrameSkip::NotUdp);
    }
}

}  // namespace vantrel::app
