// Datagrams over Wine's loopback, from a real Winsock socket of the test.
#pragma once

#include <stdint.h>

namespace vantrel::abitest {

// A port of 127.0.0.1 that no socket holds: the system's pick for port 0.
int FreeUdpPort();

class UdpSender {
public:
    // Bound to 127.0.0.1 on a port of the system's choosing.
    UdpSender();
    ~UdpSender();
    UdpSender(const UdpSender&) = delete;
    UdpSender& operator=(const UdpSender&) = delete;

    int Port() const { return port; }
    // One datagram to 127.0.0.1:`toPort`; a failure when not all was sent.
    void Send(int toPort, const void* bytes, int count);

private:
    int port;  // before the handle: the handle's set-up writes it
    uintptr_t handle;
};

}  // namespace vantrel::abitest
