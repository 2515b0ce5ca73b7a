#include "pcap_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vantrel::app {
namespace {

constexpr int kSnapLength = 65535;
constexpr unsigned char kProtocolUdp = 17;

void Put16(unsigned char* at, std::uint32_t value)
{
    at[0] = static_cast<unsigned char>(value >> 8);
    at[1] = static_cast<unsigned char>(value);
}

// Adds big-endian 16-bit words to `sum`, the last byte padded with zero.
std::uint32_t AddWords(std::uint32_t sum, const unsigned char* bytes, std::uint32_t count)
{
    for (std::uint32_t i = 0; i + 1 < count; i += 2) sum += (bytes[i] << 8) | bytes[i + 1];
    if (count % 2) sum += bytes[count - 1] << 8;
    return sum;
}

// The Internet checksum: the ones' complement of the folded sum.
std::uint16_t Checksum(std::uint32_t sum)
{
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::string SystemReason() { return std::strerror(errno); }

}  // namespace

PcapWriter::~PcapWriter()
{
    if (dumper) pcap_dump_close(dumper);
    if (dead) pcap_close(dead);
}

bool PcapWriter::Open(const std::string& path, std::uint32_t ip, std::uint16_t port, std::string* error)
{
    receiverIp = ip;
    receiverPort = port;
    // Opened here rather than by pcap_dump_open, which takes "-" for stdout.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot write the recording " + path + ": " + SystemReason();
        return false;
    }
    dead = pcap_open_dead(DLT_RAW, kSnapLength);
    dumper = dead ? pcap_dump_fopen(dead, file) : nullptr;
    if (!dumper) {
        std::fclose(file);
        *error = "cannot write the recording " + path + ": " +
                 (dead ? pcap_geterr(dead) : "libpcap cannot make a capture");
        return false;
    }
    if (!Flush(error)) {
        *error = "cannot write the recording " + path + ": " + *error;
        return false;
    }
    return true;
}

void PcapWriter::Write(const RecordedDatagram& datagram)
{
    const std::uint32_t udpLength = 8 + datagram.length;
    unsigned char* ip = frame;
    unsigned char* udp = frame + 20;
    ip[0] = 0x45;  // version 4, a header of five words
    ip[1] = 0;
    Put16(ip + 2, kHeaderBytes + datagram.length);
    Put16(ip + 4, nextId++);
    Put16(ip + 6, 0x4000);  // don't fragment
    ip[8] = 64;             // time to live
    ip[9] = kProtocolUdp;
    Put16(ip + 10, 0);
    std::memcpy(ip + 12, &datagram.senderIp, 4);
    std::memcpy(ip + 16, &receiverIp, 4);
    Put16(ip + 10, Checksum(AddWords(0, ip, 20)));

    Put16(udp, datagram.senderPort);
    Put16(udp + 2, receiverPort);
    Put16(udp + 4, udpLength);
    Put16(udp + 6, 0);
    std::memcpy(udp + 8, datagram.bytes, datagram.length);
    // Over the pseudo-header (addresses, protocol, length) and the datagram.
    std::uint32_t sum = AddWords(kProtocolUdp + udpLength, ip + 12, 8);
    std::uint16_t udpChecksum = Checksum(AddWords(sum, udp, udpLength));
    Put16(udp + 6, udpChecksum == 0 ? 0xFFFF : udpChecksum);  // 0 would mean "none"

    pcap_pkthdr header;
    header.ts.tv_sec = datagram.seconds;
    header.ts.tv_usec = datagram.microseconds;
    header.caplen = kHeaderBytes + datagram.length;
    header.len = header.caplen;
    pcap_dump(reinterpret_cast<u_char*>(dumper), &header, frame);
    // A full buffer is written out here: keep the cause, which Flush reports.
    if (!writeError && std::ferror(pcap_dump_file(dumper))) writeError = errno;
}

bool PcapWriter::Flush(std::string* error)
{
    errno = 0;
    if (pcap_dump_flush(dumper) == 0 && !std::ferror(pcap_dump_file(dumper))) return true;
    if (!writeError) writeError = errno;
    *error = writeError ? std::strerror(writeError) : "the file cannot be written";
    return false;
}

bool PcapWriter::Close(std::string* error)
{
    if (!dumper) return true;
    bool flushed = Flush(error);
    pcap_dump_close(dumper);
    dumper = nullptr;
    return flushed;
}

}  // namespace vantrel::app
