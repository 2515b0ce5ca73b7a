// A UDP socket of the system's own (not the plug-in's sockets layer), on
// 127.0.0.1: sends datagrams to a receiver under test, or holds a port so that
// nobody else binds it. It holds its own Winsock start-up on Windows, so the
// receiver's start-ups and clean-ups stay the receiver's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel::test {

class UdpPeer {
public:
    // Bound to `ip`:`port` (an address of the loopback net), or to a port the
    // system picks when 0; fails the test when it cannot bind.
    explicit UdpPeer(int port = 0, const char* ip = "127.0.0.1");
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool Bound() const { return port != 0; }
    // The port the datagrams come from.
    int Port() const { return port; }
    // True when all the bytes went to 127.0.0.1:`toPort` as one datagram.
    bool Send(int toPort, const std::string& bytes) { return Send(toPort, bytes.data(), bytes.size()); }
    bool Send(int toPort, const void* data, std::size_t size);

private:
    std::uintptr_t socket;
    int port = 0;
};

}  // namespace vantrel::test
