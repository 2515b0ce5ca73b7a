// The UDP datagrams of a capture file, read with libpcap: pcap or pcapng,
// ours or one taken by tcpdump or Wireshark, optionally through a capture
// filter ("udp port 8000") that libpcap compiles; or of a live capture that
// is already open. A datagram that came in IPv4 fragments is put together
// again and read when its last piece is.
#pragma once

#include "udp_frame.h"

#include <pcap/pcap.h>

#include <cstdint>
#include <string>

namespace vantrel::app {

// Why a packet of the capture was not sent: the frame's reasons, then the filter's.
enum class SkipReason : int {
    NotUdp = static_cast<int>(FrameSkip::NotUdp),
    Truncated = static_cast<int>(FrameSkip::Truncated),
    Fragment = static_cast<int>(FrameSkip::Fragment),  // pieces of a datagram never completed
    Filtered = static_cast<int>(FrameSkip::Count),
    Count
};

struct CaptureDatagram {
    std::int64_t nanoseconds = 0;            // the capture's time stamp
    const unsigned char* payload = nullptr;  // valid until the next Next
    std::uint32_t length = 0;
    std::uint32_t source = 0;  // the sender's IPv4 address, in network order
    std::uint16_t sourcePort = 0;
    std::uint16_t destinationPort = 0;
    // A datagram longer than the capture takes of a packet is skipped as
    // truncated; when its headers were captured, this is its payload's length
    // as sent, with the sender and ports above (0 otherwise).
    std::uint32_t cutLength = 0;
};

class CaptureReader {
public:
    CaptureReader() = default;
    ~CaptureReader();
    CaptureReader(const CaptureReader&) = delete;
    CaptureReader& operator=(const CaptureReader&) = delete;

    // Opens `path` and compiles `filter` (empty: none); false with the
    // reason when it is no capture libpcap reads, its link type is not one
    // we read, or the filter does not compile.
    bool Open(const std::string& path, const std::string& filter, std::string* error);
    // Reads the live capture `activated` from now on and closes it at the
    // end; its filter is the kernel's. Its link type must be one we read.
    void Read(pcap_t* activated);

    enum class Step { Datagram, Skipped, Nothing, End, Cut, Failed };
    // The next datagram, the next packet skipped for `reason`, nothing
    // waiting (a live capture that does not block), the end of the file, its
    // end in the middle of a packet (a capture cut short: what came before it
    // is whole), or damage (a block libpcap cannot read, a time stamp out of
    // range) with the reason. The filter's answer for a reassembled datagram
    // is its first piece's.
    Step Next(CaptureDatagram& datagram, SkipReason& reason, std::string* error);

    pcap_t* Handle() const { return capture; }

    std::uint64_t Packets() const { return packets; }
    // Fragments whose datagram was given up (all of them once at the end).
    std::uint64_t AbandonedFragments() const { return reassembly.Abandoned(); }

private:
    pcap_t* capture = nullptr;
    bpf_program program{};
    bool filtering = false;
    int linkType = 0;
    std::uint64_t packets = 0;
    FragmentReassembly reassembly;
};

}  // namespace vantrel::app
