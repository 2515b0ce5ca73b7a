#include "live_capture.h"

#include <net/if.h>

#include <cstdio>

namespace vantrel::app {

bool LiveCapture::Open(const std::string& interface, int wanted, std::string* error)
{
    port = wanted;
    char reason[PCAP_ERRBUF_SIZE] = "";
    pcap_t* capture = pcap_create(interface.c_str(), reason);
    if (!capture) {
        failure = Failure::Other;
        *error = std::string("cannot capture on ") + interface + ": " + reason;
        return false;
    }
    pcap_set_snaplen(capture, kSnapshotBytes);
    pcap_set_buffer_size(capture, kBufferBytes);
    // Each packet as it comes, not when a block of them fills.
    pcap_set_immediate_mode(capture, 1);
    pcap_set_tstamp_precision(capture, PCAP_TSTAMP_PRECISION_NANO);
    const int activated = pcap_activate(capture);
    if (activated < 0) {
        failure = activated == PCAP_ERROR_PERM_DENIED      ? Failure::NoPermission
                  : activated == PCAP_ERROR_NO_SUCH_DEVICE ? Failure::NoInterface
                                                           : Failure::Other;
        *error = pcap_geterr(capture);
        if (error->empty()) *error = pcap_statustostr(activated);
        pcap_close(capture);
        return false;
    }
    // The datagrams that arrive for the port, and the later pieces of
    // fragmented UDP datagrams, which carry no port: those whose first piece
    // is not for the port never complete. Only what comes in: what this
    // machine sends is no one's here to receive, and on loopback the copy
    // going out would be counted twice in the kernel's drops.
    char filter[128];
    std::snprintf(filter, sizeof filter,
                  "inbound and (udp dst port %d or (ip proto 17 and ip[6:2] & 0x1fff != 0))", port);
    bpf_program program{};
    if (!KnownLinkType(pcap_datalink(capture)) ||
        pcap_compile(capture, &program, filter, 1, PCAP_NETMASK_UNKNOWN) != 0 ||
        pcap_setfilter(capture, &program) != 0 || pcap_setnonblock(capture, 1, reason) != 0) {
        const char* name = pcap_datalink_val_to_name(pcap_datalink(capture));
        failure = Failure::Other;
        *error = std::string("cannot capture UDP on ") + interface + " (link type " + (name ? name : "?") +
                 "): " + pcap_geterr(capture);
        pcap_freecode(&program);
        pcap_close(capture);
        return false;
    }
    pcap_freecode(&program);
    reader.Read(capture);
    return true;
}

bool LiveCapture::Next(CaptureDatagram& datagram)
{
    // Every packet read is one the kernel selected: the loop ends with the
    // buffer, or sooner.
    for (;;) {
        SkipReason reason{};
        std::string error;
        switch (reader.Next(datagram, reason, &error)) {
        case CaptureReader::Step::Datagram:
            if (datagram.destinationPort == port) return true;
            break;
        case CaptureReader::Step::Skipped:
            if (reason == SkipReason::Truncated && datagram.cutLength > 0 &&
                datagram.destinationPort == port) {
                datagram.payload = nullptr;
                datagram.length = 0;
                return true;
            }
            break;
        default: return false;
        }
    }
}

std::uint64_t LiveCapture::Dropped()
{
    pcap_stat stat{};
    if (!reader.Handle() || pcap_stats(reader.Handle(), &stat) != 0) return 0;
    return stat.ps_drop;
}

std::vector<std::string> LiveCapture::Interfaces()
{
    std::vector<std::string> names;
    pcap_if_t* all = nullptr;
    char reason[PCAP_ERRBUF_SIZE] = "";
    if (pcap_findalldevs(&all, reason) != 0) return names;
    // The network's interfaces, which have an index; not libpcap's other
    // sources (netfilter logs, D-Bus, ...), which carry no datagrams to a port.
    names.emplace_back("any");
    for (pcap_if_t* device = all; device; device = device->next)
        if (if_nametoindex(device->name) != 0) names.emplace_back(device->name);
    pcap_freealldevs(all);
    return names;
}

}  // namespace vantrel::app
