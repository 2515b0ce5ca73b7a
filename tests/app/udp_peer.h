// A UDP socket of the system's own (not the plug-in's sockets layer), on
// 127.0.0.1: sends datagrams, or holds a port so that nobody else binds it.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel::test {

class UdpPeer {
public:
    // Bound to 127.0.0.1:`port`, or to a port the system picks when 0.
    explicit UdpPeer(int port = 0);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool Bound() const { return port != 0; }
    int Port() const { return port; }
    // True when all the bytes went to 127.0.0.1:`toPort` as one datagram.
    bool Send(int toPort, const std::string& bytes);

private:
    std::uintptr_t socket;
    int port = 0;
};

// A UDP port of 127.0.0.1 that nobody holds right now: the system picks it
// for a socket that is closed again.
int FreeUdpPort();

}  // namespace vantrel::test
