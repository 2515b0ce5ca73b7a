// The UDP datagram inside one captured frame: the link header that libpcap
// names (Ethernet, Linux cooked capture v1 and v2, BSD loopback, raw IP),
// then IPv4 and UDP. Every read is bounded by the captured bytes.
#pragma once

#include "fragment_reassembly.h"

#include <cstdint>

namespace vantrel::app {

// Why a frame holds no datagram to send.
enum class FrameSkip : int {
    NotUdp = 0,  // another protocol, IPv6, or another link protocol
    Truncated,   // the capture holds less than the headers say
    Fragment,    // a piece of a UDP datagram that was split on the way
    Count
};

struct UdpFrame {
    bool ok = false;
    FrameSkip skip = FrameSkip::NotUdp;  // when not ok
    const unsigned char* payload = nullptr;
    std::uint32_t length = 0;
    std::uint32_t source = 0;  // the sender's IPv4 address as it stands in the header
    std::uint16_t sourcePort = 0;
    std::uint16_t destinationPort = 0;
    // For a frame the capture cut short (skip Truncated) whose IPv4 and UDP
    // headers it still holds: the payload's length as sent, with the sender
    // and ports above, so that a too-long datagram can be named. 0 otherwise.
    std::uint32_t cutLength = 0;
    Ipv4Fragment fragment;  // for FrameSkip::Fragment: the piece
};

// True for the link types ReadUdpFrame reads.
bool KnownLinkType(int linkType);

// The datagram of a frame of `linkType` (a libpcap DLT_ value) of which
// `captured` bytes are in the capture.
UdpFrame ReadUdpFrame(int linkType, const unsigned char* frame, std::uint32_t captured);

// The payload and ports of the UDP datagram of `length` bytes (header first)
// at `udp`, sent from `source`.
UdpFrame ReadUdpDatagram(const unsigned char* udp, std::uint32_t length, std::uint32_t source);

}  // namespace vantrel::app
