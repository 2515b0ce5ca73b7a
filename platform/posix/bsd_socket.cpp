#include "bsd_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <errno.h>

namespace wsock::bsd {

int OpenUdp()
{
    // Not inherited: a child process must not keep the port.
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

int BindIpv4(int fd, uint32_t address, uint16_t port)
{
    sockaddr_in name{};
    name.sin_family = AF_INET;
    name.sin_port = port;
    name.sin_addr.s_addr = address;
    return ::bind(fd, reinterpret_cast<const ::sockaddr*>(&name), sizeof name);
}

int SetBroadcast(int fd, bool on)
{
    const int value = on ? 1 : 0;
    return ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof value);
}

int SetNonblocking(int fd, bool on)
{
    // F_SETFL replaces the status flags as a set, so the current ones are read first and only
    // O_NONBLOCK changes.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -1;
    return ::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

long Receive(int fd, void* buffer, size_t size, uint32_t& address, uint16_t& port)
{
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    // MSG_TRUNC: the datagram's real length, not what fitted.
    const ssize_t length =
        ::recvfrom(fd, buffer, size, MSG_TRUNC, reinterpret_cast<::sockaddr*>(&sender), &senderLength);
    if (length < 0) return -1;
    address = sender.sin_addr.s_addr;
    port = sender.sin_port;
    return static_cast<long>(length);
}

int Close(int fd)
{
    // Linux releases the descriptor even when interrupted.
    return ::close(fd) == 0 || errno == EINTR ? 0 : -1;
}

uint32_t ParseIpv4(const char* text) { return text ? ::inet_addr(text) : INADDR_NONE; }

uint16_t HostToNetwork(uint16_t value) { return htons(value); }

uint16_t NetworkToHost(uint16_t value) { return ntohs(value); }

bool IsInterfaceBroadcast(uint32_t address)
{
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) return false;
    bool found = false;
    for (const ifaddrs* i = interfaces; i != nullptr && !found; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        if ((i->ifa_flags & IFF_BROADCAST) == 0 || i->ifa_broadaddr == nullptr) continue;
        found = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr == address;
    }
    ::freeifaddrs(interfaces);
    return found;
}

}  // namespace wsock::bsd
