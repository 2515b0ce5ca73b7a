// A plain UDP socket of the test's own, on 127.0.0.1, that sends datagrams to
// a receiver under test. It holds its own Winsock start-up on Windows, so the
// receiver's start-ups and clean-ups stay the receiver's.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel::test {

class UdpSender {
public:
    // Bound to 127.0.0.1 at a port the system picks; fails the test when it cannot.
    UdpSender();
    ~UdpSender();
    UdpSender(const UdpSender&) = delete;
    UdpSender& operator=(const UdpSender&) = delete;

    // The port the datagrams come from.
    int Port() const { return port; }
    // True when all of `bytes` went to 127.0.0.1:`toPort` as one datagram.
    bool Send(int toPort, const std::string& bytes);

private:
    std::uintptr_t handle;
    int port = 0;
};

}  // namespace vantrel::test
