// Captured frames made by hand for the replay: an IPv4 packet around a UDP
// payload, link headers before it, and capture files of such frames written
// with libpcap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::test {

struct Ipv4Shape {
    unsigned char protocol = 17;  // UDP
    std::uint16_t fragment = 0;   // flags and offset word, e.g. 0x2000 more fragments
    int optionWords = 0;          // 32-bit words of options after the 20-byte header
    int udpLengthChange = 0;      // added to the UDP length field (0: right)
    std::uint16_t destinationPort = 5000;
};

// 127.0.0.1:40000 -> 127.0.0.1:<destinationPort>, `payload` inside.
std::string Ipv4Udp(const std::string& payload, const Ipv4Shape& shape = {});

// The IPv4 `packet` (20-byte header) cut into fragments of `pieceBytes`
// (a multiple of 8) with the identification `id`, in order.
std::vector<std::string> Fragments(const std::string& packet, std::size_t pieceBytes, std::uint16_t id);

// A link header of `linkType` (a DLT_ value) for an IPv4 packet.
std::string LinkHeader(int linkType);

struct CaptureFrame {
    std::string bytes;
    std::int64_t microseconds = 0;  // time stamp
};

// A pcap file of `frames`; false when it cannot be written.
bool WriteCapture(const std::string& path, int linkType, const std::vector<CaptureFrame>& frames);

// The same as pcapng (one section, one interface of microsecond time stamps),
// written byte by byte: libpcap writes no pcapng, and a time stamp may be any
// 64-bit value here.
bool WritePcapng(const std::string& path, int linkType, const std::vector<CaptureFrame>& frames);

}  // namespace vantrel::test
