// A live capture of the UDP datagrams sent to one port, read with libpcap
// without binding the port: on one interface or on all of them ("any",
// loopback included). The capture filter is built here from the port's
// number, never from text a user typed. The kernel's buffer for it is
// bounded; what it dropped because it was not read in time is counted.
#pragma once

#include "capture_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::app {

class LiveCapture {
public:
    // What a capture takes of each packet: a whole datagram the receiver
    // takes (1518 bytes) with the longest IPv4 header, UDP and the link
    // header of "any"; of a longer one, its headers, to name its size.
    static constexpr int kSnapshotBytes = 1664;
    // The kernel's buffer: about two thousand packets of that size.
    static constexpr int kBufferBytes = 4 * 1024 * 1024;

    enum class Failure { None, NoPermission, NoInterface, Other };

    // Starts capturing on `interface` what is sent to UDP `port` (1 to
    // 65535). False with the reason in words and its kind.
    bool Open(const std::string& interface, int port, std::string* error);
    Failure Failed() const { return failure; }

    // [cycle] The next datagram to the port, never waiting: a whole one
    // (payload valid until the next call), or one too long for the snapshot
    // with its length as sent in `cutLength` and no payload. False when
    // none is waiting.
    bool Next(CaptureDatagram& datagram);

    // Packets the kernel dropped from the capture's buffer so far, because
    // it was full. [cycle] A system call that does not wait.
    std::uint64_t Dropped();

    // The interfaces to capture on: "any", then the network's own.
    static std::vector<std::string> Interfaces();

private:
    CaptureReader reader;
    int port = 0;
    Failure failure = Failure::None;
};

}  // namespace vantrel::app
