// The UDP datagrams of a capture file, read with libpcap: pcap or pcapng,
// ours or one taken by tcpdump or Wireshark, optionally through a capture
// filter ("udp port 8000") that libpcap compiles. A datagram that came in
// IPv4 fragments is put together again and read when its last piece is.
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

    enum class Step { Datagram, Skipped, End, Cut, Failed };
    // The next datagram, the next packet skipped for `reason`, the end of
    // the file, its end in the middle of a packet (a capture cut short: what
    // came before it is whole), or damage (a block libpcap cannot read, a
    // time stamp out of range) with the reason. The filter's answer for a
    // reassembled datagram is its first piece's.
    Step Next(CaptureDatagram& datagram, SkipReason& reason, std::string* error);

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
