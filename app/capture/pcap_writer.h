// A capture file of the datagrams a receiver took, written with libpcap in
// the classic pcap format: each datagram inside an IPv4 and a UDP header
// (raw IP link type), so that tcpdump, Wireshark and tshark read it and the
// replay reads it back.
#pragma once

#include "record_queue.h"

#include <pcap/pcap.h>

#include <cstdint>
#include <string>

namespace vantrel::app {

class PcapWriter {
public:
    PcapWriter() = default;
    ~PcapWriter();
    PcapWriter(const PcapWriter&) = delete;
    PcapWriter& operator=(const PcapWriter&) = delete;

    // Creates (or empties) `path` and writes the file header to it. The
    // datagrams' receiver is `receiverIp` (network byte order) and port.
    // False with the reason when the file cannot be written.
    bool Open(const std::string& path, std::uint32_t receiverIp, std::uint16_t receiverPort,
              std::string* error);

    // Adds one datagram to the file's buffer.
    void Write(const RecordedDatagram& datagram);

    // Hands what is buffered to the system; false with the reason when it
    // cannot be written (a full disk, a file grown past its limit).
    bool Flush(std::string* error);

    // Flushes and closes; false with the reason when the last bytes could not
    // be written. The file stays, with every datagram written before.
    bool Close(std::string* error);

private:
    pcap_t* dead = nullptr;
    pcap_dumper_t* dumper = nullptr;
    std::uint32_t receiverIp = 0;
    std::uint16_t receiverPort = 0;
    std::uint16_t nextId = 0;
    int writeError = 0;                                    // errno of the first write that failed
    static constexpr std::uint32_t kHeaderBytes = 20 + 8;  // IPv4, UDP
    unsigned char frame[kHeaderBytes + RecordedDatagram::kMaxBytes] = {};
};

}  // namespace vantrel::app
