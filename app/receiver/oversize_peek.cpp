#include "oversize_peek.h"

#include "wirecatch_contract.h"

#ifdef __linux__
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif

namespace vantrel::app {

#ifdef __linux__

bool OversizePeek::Find(int port)
{
    // The receiver's socket is one of this process's descriptors; the first
    // few hundred hold it in any run of the program.
    constexpr int kDescriptorsLooked = 1024;
    for (int candidate = 0; candidate < kDescriptorsLooked; ++candidate) {
        int type = 0;
        socklen_t length = sizeof type;
        if (getsockopt(candidate, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_DGRAM) continue;
        sockaddr_in address{};
        length = sizeof address;
        if (getsockname(candidate, reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
        if (address.sin_family == AF_INET && ntohs(address.sin_port) == port) {
            fd = candidate;
            return true;
        }
    }
    return false;
}

std::uint32_t OversizePeek::Next(std::uint32_t& senderAddress, std::uint16_t& senderPort)
{
    if (fd < 0) return 0;
    // The size of the datagram at the head of the queue (0 when none waits):
    // a cheaper call than a peek, which is made only for the sender of one
    // too long to take.
    int waiting = 0;
    if (ioctl(fd, FIONREAD, &waiting) != 0 || waiting <= wirecatch::kDatagramCapacity)
        return waiting > 0 ? static_cast<std::uint32_t>(waiting) : 0;
    unsigned char byte;
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    // MSG_TRUNC: the datagram's whole length, though one byte is copied.
    long size = recvfrom(fd, &byte, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&sender), &length);
    if (size <= 0) return 0;
    senderAddress = sender.sin_addr.s_addr;
    senderPort = ntohs(sender.sin_port);
    return static_cast<std::uint32_t>(size);
}

#else

bool OversizePeek::Find(int) { return false; }

std::uint32_t OversizePeek::Next(std::uint32_t&, std::uint16_t&) { return 0; }

#endif

}  // namespace vantrel::app
