/*
 * Reads and sets socket options through the system's own calls and looks up an IPv4 broadcast
 * address, with one branch for Winsock and one for POSIX. The socket functions take the handle as
 * an integer and cast it back, so one signature serves both systems. They share no state and need
 * no order among themselves.
 */
#include "native_udp.h"

#ifdef _WIN32
#include <winsock2.h>
#include <iphlpapi.h>
using Length = int;
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
using SOCKET = int;
using Length = socklen_t;
#define closesocket close
#endif

#include <cstring>
#include <stdexcept>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#endif

namespace native {

bool BroadcastOn(std::uintptr_t socket)
{
    // A failed getsockopt is reported as off, the same as an option that is not set.
    int value = 0;
    Length length = sizeof value;
    return ::getsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_BROADCAST,
                        reinterpret_cast<char*>(&value), &length) == 0 &&
           value != 0;
}

void LimitBlocking(std::uintptr_t socket, int milliseconds)
{
#ifdef _WIN32
    const DWORD limit = static_cast<DWORD>(milliseconds);
#else
    // POSIX wants seconds and microseconds where Windows takes plain milliseconds: 2500 becomes 2
    // s and 500 * 1000 = 500000 us.
    const timeval limit{milliseconds / 1000, milliseconds % 1000 * 1000};
#endif
    ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit),
                 sizeof limit);
}

std::optional<bool> Nonblocking(std::uintptr_t socket)
{
#ifdef _WIN32
    (void)socket;
    return std::nullopt;
#else
    const int flags = ::fcntl(static_cast<SOCKET>(socket), F_GETFL);
    // A descriptor that cannot be queried gives no answer, so it is not mistaken for a blocking
    // one.
    if (flags < 0) return std::nullopt;
    return (flags & O_NONBLOCK) != 0;
#endif
}

std::optional<std::uint32_t> InterfaceBroadcast()
{
#ifdef _WIN32
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer(size);
    auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    if (::GetAdaptersAddresses(AF_INET, 0, nullptr, adapters, &size) != NO_ERROR) return std::nullopt;
    for (const auto* adapter = adapters; adapter != nullptr; adapter = adapter->Next) {
        for (const auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
             unicast = unicast->Next) {
            sockaddr_in own;
            std::memcpy(&own, unicast->Address.lpSockaddr, sizeof own);
            const std::uint32_t address = ntohl(own.sin_addr.s_addr);
            const unsigned prefix = unicast->OnLinkPrefixLength;
            // Prefixes of 31 and 32 leave no broadcast address.
            if ((address >> 24) == 127 || prefix == 0 || prefix >= 31) continue;
            return htonl(address | (0xffffffffu >> prefix));
        }
    }
    return std::nullopt;
#else
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) return std::nullopt;
    std::optional<std::uint32_t> found;
    for (const ifaddrs* i = interfaces; i != nullptr && !found; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        // The flag has to be tested first, because on Linux this field shares its storage with the
        // peer address of a point-to-point link.
        if ((i->ifa_flags & IFF_BROADCAST) == 0 || i->ifa_broadaddr == nullptr) continue;
        found = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr;
    }
    ::freeifaddrs(interfaces);
    // The address was copied out as a number, so it outlives the freed list.
    return found;
#endif
}

}  // namespace native
