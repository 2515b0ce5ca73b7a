/*
 * Builds network packets byte by byte and writes them to capture files for tests. Ipv4Udp wraps a
 * payload, Fragments splits such a packet, and LinkHeader gives the bytes that stand before it for
 * a link type. WriteCapture stores frames through libpcap, while WritePcapng assembles its blocks
 * by hand; both write each frame's bytes as given, so a link header must already be in them.
 */
#include "capture_frames.h"

#include <pcap/pcap.h>

#include <fstream>

namespace vantrel::test {
namespace {

// Stores the low 16 bits in network byte order, high byte first: 40000 is 0x9C40 and becomes 9C
// 40. The string must already reach past at + 1.
void Put16(std::string& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value);
}

}  // namespace

std::string Ipv4Udp(const std::string& payload, const Ipv4Shape& shape)
{
    // One option word makes the header 24 bytes and the first byte 0x46. The length field has four
    // bits, so at most 10 option words fit.
    const std::size_t header = 20 + 4 * static_cast<std::size_t>(shape.optionWords);
    // Fields not written below stay zero, both checksums among them; in UDP over IPv4 a zero
    // checksum means that none was computed.
    std::string bytes(header + 8 + payload.size(), '\0');
    bytes[0] = static_cast<char>(0x40 | (header / 4));
    Put16(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    Put16(bytes, 6, shape.fragment);
    bytes[8] = 64;
    bytes[9] = static_cast<char>(shape.protocol);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    const std::string loopback("\x7f\0\0\x01", 4);
    bytes.replace(12, 4, loopback);
    bytes.replace(16, 4, loopback);
    Put16(bytes, header, 40000);
    Put16(bytes, header + 2, shape.destinationPort);
    // A change other than 0 makes this field disagree with the bytes present, while the IP total
    // length stays true: 12 payload bytes and a change of 4 give 24 here, with 20 present.
    Put16(bytes, header + 4, static_cast<std::uint32_t>(8 + payload.size() + shape.udpLengthChange));
    bytes.replace(header + 8, payload.size(), payload);
    return bytes;
}

std::vector<std::string> Fragments(const std::string& packet, std::size_t pieceBytes, std::uint16_t id)
{
    // Assumes a 20-byte header without options. The UDP header counts as data, so it ends up at
    // the start of the first piece.
    const std::string data = packet.substr(20);
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < data.size(); at += pieceBytes) {
        const std::string part = data.substr(at, pieceBytes);
        std::string piece = packet.substr(0, 20) + part;
        Put16(piece, 2, static_cast<std::uint32_t>(piece.size()));
        Put16(piece, 4, id);
        const bool more = at + part.size() < data.size();
        // Offsets count units of 8 bytes, so pieceBytes must be a nonzero multiple of 8. For 20
        // data bytes in pieces of 8 the words are 0x2000, 0x2001 and 0x0002; the last has no
        // more-fragments bit.
        Put16(piece, 6, (more ? 0x2000u : 0u) | static_cast<std::uint32_t>(at / 8));
        pieces.push_back(piece);
    }
    return pieces;
}

std::string LinkHeader(int linkType)
{
    switch (linkType) {
    // Two six-byte addresses, then EtherType 0x0800 for IPv4.
    case DLT_EN10MB: return std::string(12, '\x02') + std::string("\x08\x00", 2);
    // Packet type, link type, address length, eight address bytes, protocol.
    case DLT_LINUX_SLL:
        return std::string("\0\0\0\x01\0\x06", 6) + std::string(8, '\x02') + std::string("\x08\x00", 2);
    // Protocol, reserved, interface index, link type, packet type, address length, address.
    case DLT_LINUX_SLL2:
        return std::string("\x08\x00\0\0\0\0\0\x01\0\x01\0\x06", 12) + std::string(8, '\x02');
    case DLT_NULL: return std::string("\x02\0\0\0", 4);  // AF_INET, little-endian
    case DLT_LOOP: return std::string("\0\0\0\x02", 4);
    default: return {};
    }
}

bool WriteCapture(const std::string& path, int linkType, const std::vector<CaptureFrame>& frames)
{
    // A dead handle opens no device; it supplies the link type and snapshot length for the file
    // header.
    pcap_t* dead = pcap_open_dead(linkType, 65535);
    pcap_dumper_t* dumper = dead ? pcap_dump_open(dead, path.c_str()) : nullptr;
    if (!dumper) {
        if (dead) pcap_close(dead);
        return false;
    }
    for (const CaptureFrame& frame : frames) {
        pcap_pkthdr header{};
        // 1500000 microseconds become 1 second and 500000 microseconds.
        header.ts.tv_sec = frame.microseconds / 1000000;
        header.ts.tv_usec = frame.microseconds % 1000000;
        header.caplen = header.len = static_cast<bpf_u_int32>(frame.bytes.size());
        pcap_dump(reinterpret_cast<u_char*>(dumper), &header,
                  reinterpret_cast<const u_char*>(frame.bytes.data()));
    }
    pcap_dump_close(dumper);
    pcap_close(dead);
    return true;
}

namespace {

// Little-endian words, as a pcapng section whose byte-order magic says so.
void PutWord(std::string& out, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i) out += static_cast<char>((word >> (8 * i)) & 0xFF);
}

// A block: type, total length, `body` padded to 4 bytes, total length again.
std::string Block(std::uint32_t type, std::string body)
{
    // Padding comes before the total is taken, since the total includes it: a 5-byte body grows to
    // 8 and gives 20, with 12 for the type and the two lengths.
    body.resize((body.size() + 3) / 4 * 4, '\0');
    const auto total = static_cast<std::uint32_t>(body.size() + 12);
    std::string block;
    PutWord(block, type);
    PutWord(block, total);
    block += body;
    PutWord(block, total);
    return block;
}

}  // namespace

bool WritePcapng(const std::string& path, int linkType, const std::vector<CaptureFrame>& frames)
{
    std::string section;
    PutWord(section, 0x1A2B3C4D);  // byte-order magic
    PutWord(section, 1);           // version 1.0
    PutWord(section, 0xFFFFFFFF);  // section length not given
    PutWord(section, 0xFFFFFFFF);
    std::string file = Block(0x0A0D0D0A, section);
    std::string interface;
    PutWord(interface, static_cast<std::uint32_t>(linkType));  // link type, then 16 bits reserved
    PutWord(interface, 65535);                                 // snap length
    file += Block(1, interface);
    for (const CaptureFrame& frame : frames) {
        const auto stamp = static_cast<std::uint64_t>(frame.microseconds);
        std::string packet;
        PutWord(packet, 0);  // interface 0
        // The high half of the 64-bit time goes first, although each word is little-endian.
        // Microseconds are the format's default unit, so the interface block needs no option for
        // it.
        PutWord(packet, static_cast<std::uint32_t>(stamp >> 32));
        PutWord(packet, static_cast<std::uint32_t>(stamp));
        // Captured and original length are both the unpadded size, which lets a reader drop the
        // padding Block adds.
        PutWord(packet, static_cast<std::uint32_t>(frame.bytes.size()));
        PutWord(packet, static_cast<std::uint32_t>(frame.bytes.size()));
        file += Block(6, packet + frame.bytes);
    }
    // Binary mode matters on Windows, where text mode would put a carriage return before each 0x0A
    // byte.
    std::ofstream out(path, std::ios::binary);
    out << file;
    return static_cast<bool>(out);
}

}  // namespace vantrel::test
