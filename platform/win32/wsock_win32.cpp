// The face on Windows: ws2_32 itself, counted for the seam, plus the bind
// refusals that Wine's reimplementation lacks.
#include "wsock.h"

#include <iphlpapi.h>

#include <string.h>
#include <stdlib.h>

#include "seam_hook.h"

namespace wsock {
namespace {

int Fail(int code)
{
    ::WSASetLastError(code);
    return SOCKET_ERROR;
}

// Whether `address` (network byte order) is one of this machine's: any, the
// loopback net but its broadcast, or an address of an adapter (so never a
// multicast group or an adapter's broadcast). When the adapters cannot be
// read, Winsock is left to judge.
bool IsLocal(uint32_t address)
{
    const uint32_t hostOrder = ::ntohl(address);
    if (address == INADDR_ANY || ((hostOrder >> 24) == 127 && hostOrder != 0x7fffffffu)) return true;
    // Read at bind only, so a heap buffer: it is grown when the adapters do
    // not fit, up to three times, as they may change between the calls.
    ULONG size = 16 * 1024;
    unsigned char* buffer = nullptr;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        free(buffer);
        buffer = static_cast<unsigned char*>(malloc(size));
        if (!buffer) return true;
        result = ::GetAdaptersAddresses(
            AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER, nullptr,
            reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer), &size);
    }
    bool found = result != NO_ERROR;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer); !found && adapter != nullptr;
         adapter = adapter->Next) {
        for (auto* unicast = adapter->FirstUnicastAddress; !found && unicast != nullptr;
             unicast = unicast->Next) {
            sockaddr_in own;
            memcpy(&own, unicast->Address.lpSockaddr, sizeof own);
            found = own.sin_addr.s_addr == address;
        }
    }
    free(buffer);
    return found;
}

// Windows binds only an address of this machine, and so refuses INADDR_NONE;
// Wine binds any address, and hands INADDR_NONE, 127.255.255.255 and the like
// to Linux, which would bind them and hear only broadcasts.
bool ForeignAddress(const sockaddr* address, int length)
{
    if (address == nullptr || length < static_cast<int>(sizeof(sockaddr_in))) return false;
    sockaddr_in ipv4;
    memcpy(&ipv4, address, sizeof ipv4);
    return ipv4.sin_family == AF_INET &&
           (ipv4.sin_addr.s_addr == INADDR_NONE || !IsLocal(ipv4.sin_addr.s_addr));
}

}  // namespace

int WSAStartup(WORD version, WSADATA* data)
{
    if (int code = detail::SeamEnter(seam::Call::WSAStartup)) return code;
    return ::WSAStartup(version, data);
}

int WSACleanup()
{
    if (int code = detail::SeamEnter(seam::Call::WSACleanup)) return Fail(code);
    return ::WSACleanup();
}

SOCKET socket(int family, int type, int protocol)
{
    if (int code = detail::SeamEnter(seam::Call::socket)) {
        Fail(code);
        return INVALID_SOCKET;
    }
    return ::socket(family, type, protocol);
}

int setsockopt(SOCKET s, int level, int option, const char* value, int length)
{
    if (int code = detail::SeamEnter(seam::Call::setsockopt)) return Fail(code);
    return ::setsockopt(s, level, option, value, length);
}

int bind(SOCKET s, const sockaddr* address, int length)
{
    if (int code = detail::SeamEnter(seam::Call::bind)) return Fail(code);
    if (ForeignAddress(address, length)) return Fail(WSAEADDRNOTAVAIL);
    return ::bind(s, address, length);
}

int ioctlsocket(SOCKET s, long command, u_long* argument)
{
    if (int code = detail::SeamEnter(seam::Call::ioctlsocket)) return Fail(code);
    return ::ioctlsocket(s, command, argument);
}

int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength)
{
    if (int code = detail::SeamEnter(seam::Call::recvfrom)) return Fail(code);
    return ::recvfrom(s, buffer, length, flags, from, fromLength);
}

int closesocket(SOCKET s)
{
    if (int code = detail::SeamEnter(seam::Call::closesocket)) return Fail(code);
    return ::closesocket(s);
}

void Sleep(DWORD milliseconds)
{
    detail::SeamSleep(milliseconds);
    ::Sleep(milliseconds);
}

}  // namespace wsock
