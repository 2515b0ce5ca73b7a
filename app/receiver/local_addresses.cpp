/*
 * Asks the system for its interfaces' addresses and turns the IPv4 ones into dotted text. The
 * platform decides which Collect is compiled; both append to the caller's vector in the system's
 * order, and LocalIpv4Addresses then sorts it and drops repeats. A failed system call appends
 * nothing, so the caller sees an empty list, not an error.
 */
#include "local_addresses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <iphlpapi.h>
#else
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#endif

namespace vantrel::app {
namespace {

std::string DottedDecimal(const sockaddr* address)
{
    // Copied out, not read through a cast pointer, so alignment does not matter; callers check for
    // AF_INET first.
    sockaddr_in ipv4;
    std::memcpy(&ipv4, address, sizeof ipv4);
    // In host order the first octet is the top byte: 0x7F000001 gives 127, 0, 0, 1.
    const auto host = ntohl(ipv4.sin_addr.s_addr);
    return std::to_string(host >> 24) + "." + std::to_string((host >> 16) & 0xFF) + "." +
           std::to_string((host >> 8) & 0xFF) + "." + std::to_string(host & 0xFF);
}

#ifdef _WIN32
void Collect(std::vector<std::string>& addresses)
{
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // A buffer that is too small makes the call store the size it needs in `size`, which the next
    // pass allocates. The adapters can change between two calls, so one retry may not be enough.
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = GetAdaptersAddresses(
            AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER, nullptr,
            reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR) return;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter;
         adapter = adapter->Next)
        for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next)
            if (unicast->Address.lpSockaddr->sa_family == AF_INET)
                addresses.push_back(DottedDecimal(unicast->Address.lpSockaddr));
    addresses.push_back("127.0.0.1");  // not always among the adapters, always bound
}
#else
void Collect(std::vector<std::string>& addresses)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return;
    // An interface without an address has a null ifa_addr.
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET)
            addresses.push_back(DottedDecimal(entry->ifa_addr));
    freeifaddrs(list);
}
#endif

}  // namespace

std::vector<std::string> LocalIpv4Addresses()
{
    std::vector<std::string> addresses;
    Collect(addresses);
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    return addresses;
}

}  // namespace vantrel::app
