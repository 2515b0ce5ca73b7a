#include "test_ports.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <winsock2.h>
using SocketLength = int;
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
using SocketLength = socklen_t;
using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
inline int closesocket(SOCKET s) { return ::close(s); }
#endif

#include <cstdint>
#include <set>

namespace vantrel::test {
namespace {

// The system's pick for a UDP socket bound to port 0, or 0.
int SystemPick()
{
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    SocketLength length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    closesocket(s);
    return port;
}

}  // namespace

int FreeUdpPort()
{
#if defined(_WIN32)
    // A start-up of this call's own, apart from any that a test counts.
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        ADD_FAILURE() << "no free UDP port: WSAStartup failed";
        return 0;
    }
#endif
    // A port handed out earlier may not be bound yet: the system could pick it again.
    static std::set<int> handedOut;
    int port = 0;
    for (int attempt = 0; attempt < 100 && port == 0; ++attempt) {
        port = SystemPick();
        if (handedOut.count(port) != 0) port = 0;
    }
#if defined(_WIN32)
    ::WSACleanup();
#endif
    if (port == 0) {
        ADD_FAILURE() << "no free UDP port from the system";
        return 0;
    }
    handedOut.insert(port);
    return port;
}

}  // namespace vantrel::test
