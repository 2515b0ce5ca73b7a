/*
 * Pulls packets from a pcap handle until one gives the caller a step to act on. Open or Read
 * supplies the handle and its link type, and must come before the first Next. Plain UDP frames go
 * straight out, while IPv4 fragments pass through the reassembly and give no step until a datagram
 * is complete. The handle and the compiled filter are held until the destructor.
 */
#include "capture_reader.h"

#include <cstring>
#include <limits>

namespace vantrel::app {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
// One second is kept back so that the largest time Next accepts, 9223372035 s and 999999999 ns,
// still fits 64 bits once multiplied and added up.
constexpr std::int64_t kLatestSecond = std::numeric_limits<std::int64_t>::max() / kNanosecondsPerSecond - 1;

}  // namespace

CaptureReader::~CaptureReader()
{
    if (filtering) pcap_freecode(&program);
    if (capture) pcap_close(capture);
}

bool CaptureReader::Open(const std::string& path, const std::string& filter, std::string* error)
{
    char reason[PCAP_ERRBUF_SIZE] = "";
    capture = pcap_open_offline_with_tstamp_precision(path.c_str(), PCAP_TSTAMP_PRECISION_NANO, reason);
    if (!capture) {
        *error = path + " is no capture file libpcap reads: " + reason;
        return false;
    }
    linkType = pcap_datalink(capture);
    if (!KnownLinkType(linkType)) {
        const char* name = pcap_datalink_val_to_name(linkType);
        *error = path + " holds frames of the link type " + (name ? name : std::to_string(linkType)) +
                 "; replay reads Ethernet, Linux cooked, loopback and raw IP captures";
        return false;
    }
    if (filter.empty()) return true;
    if (pcap_compile(capture, &program, filter.c_str(), 1, PCAP_NETMASK_UNKNOWN) != 0) {
        *error = "--capture-filter '" + filter + "': " + pcap_geterr(capture) + " (see man pcap-filter)";
        return false;
    }
    // Set only once the program is compiled: the destructor frees it and Next runs it on this
    // flag.
    filtering = true;
    return true;
}

void CaptureReader::Read(pcap_t* activated)
{
    // The reader owns the handle from here. `filtering` stays false, so Next takes every packet as
    // selected.
    capture = activated;
    linkType = pcap_datalink(capture);
}

CaptureReader::Step CaptureReader::Next(CaptureDatagram& datagram, SkipReason& reason, std::string* error)
{
    for (;;) {
        pcap_pkthdr* header = nullptr;
        const u_char* frame = nullptr;
        const int got = pcap_next_ex(capture, &header, &frame);
        // libpcap's answer at the end of a file. The pieces still waiting are counted as abandoned
        // before End is returned.
        if (got == PCAP_ERROR_BREAK) {
            reassembly.Finish();
            return Step::End;
        }
        if (got == 0) return Step::Nothing;
        if (got != 1) {
            // libpcap says "truncated" when the file ends inside a packet or
            // block, as one cut by a power failure or a full disk does.
            const char* why = pcap_geterr(capture);
            bool cut = std::strstr(why, "truncated") != nullptr;
            *error = (cut ? "it is cut short after " : "it is damaged after ") + std::to_string(packets) +
                     " packets: " + why;
            if (cut) reassembly.Finish();
            return cut ? Step::Cut : Step::Failed;
        }
        ++packets;
        // With nanosecond precision asked for, tv_usec holds nanoseconds. A
        // time past what 64 bits of nanoseconds hold (the year 2262) is no
        // time a capture was taken at.
        if (header->ts.tv_sec < 0 || header->ts.tv_sec > kLatestSecond || header->ts.tv_usec < 0 ||
            header->ts.tv_usec >= kNanosecondsPerSecond) {
            *error = "it is damaged: packet " + std::to_string(packets) + " has a time stamp out of range (" +
                     std::to_string(header->ts.tv_sec) + " s " + std::to_string(header->ts.tv_usec) + " ns)";
            return Step::Failed;
        }
        const std::int64_t time =
            static_cast<std::int64_t>(header->ts.tv_sec) * kNanosecondsPerSecond + header->ts.tv_usec;
        // Run on the packet as captured, before reassembly: a later fragment carries no ports, so
        // "udp port 8000" does not match it, and Add keeps only the answer for the piece at offset
        // 0.
        bool selected = !filtering || pcap_offline_filter(&program, header, frame) != 0;
        UdpFrame udp = ReadUdpFrame(linkType, frame, header->caplen);
        if (!udp.ok && udp.skip == FrameSkip::Fragment) {
            if (!reassembly.Add(udp.fragment, time, selected)) continue;
            const std::vector<unsigned char>& whole = reassembly.Whole();
            // The pieces were stored without their IPv4 header, so the sender's address comes from
            // the piece that completed the datagram.
            udp =
                ReadUdpDatagram(whole.data(), static_cast<std::uint32_t>(whole.size()), udp.fragment.source);
            selected = reassembly.WholeSelected();
        }
        // Filled before the checks, because LiveCapture::Next still reads the port and cutLength
        // of a datagram skipped as truncated.
        datagram.source = udp.source;
        datagram.sourcePort = udp.sourcePort;
        datagram.destinationPort = udp.destinationPort;
        datagram.cutLength = udp.cutLength;
        if (!udp.ok) {
            // The cast holds because SkipReason takes its first values from FrameSkip and puts
            // Filtered at FrameSkip::Count.
            reason = static_cast<SkipReason>(udp.skip);
            return Step::Skipped;
        }
        if (!selected) {
            reason = SkipReason::Filtered;
            return Step::Skipped;
        }
        // For a reassembled datagram, the time of the piece that completed it.
        datagram.nanoseconds = time;
        datagram.payload = udp.payload;
        datagram.length = udp.length;
        return Step::Datagram;
    }
}

}  // namespace vantrel::app
