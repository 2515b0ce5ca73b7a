/*
 * Binds a UDP socket, reads back its port and sends datagrams from it to loopback ports. The port
 * is stored last, so a nonzero one means every step succeeded: Send checks it, while the
 * destructor goes by the socket handle.
 */
#include "udp_peer.h"

#include "loopback.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <winsock2.h>
using SocketLength = int;
using NativeSocket = SOCKET;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
using SocketLength = socklen_t;
using NativeSocket = int;
#endif

namespace vantrel::test {
namespace {

#if defined(_WIN32)
constexpr std::uintptr_t kNoSocket = INVALID_SOCKET;
void CloseSocket(std::uintptr_t s) { closesocket(static_cast<SOCKET>(s)); }
#else
// A failed socket() gives -1, which the constructor's cast widens to this same value.
constexpr std::uintptr_t kNoSocket = static_cast<std::uintptr_t>(-1);
void CloseSocket(std::uintptr_t s) { close(static_cast<int>(s)); }
#endif

NativeSocket Native(std::uintptr_t s) { return static_cast<NativeSocket>(s); }

}  // namespace

UdpPeer::UdpPeer(int wanted, const char* ip)
{
#if defined(_WIN32)
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    socket = static_cast<std::uintptr_t>(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    sockaddr_in address = Loopback(wanted);
    address.sin_addr.s_addr = inet_addr(ip);
    SocketLength length = sizeof address;
    // getsockname overwrites address, so a wanted port of 0 becomes the one the system picked.
    if (socket == kNoSocket || bind(Native(socket), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(Native(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "no UDP socket on " << ip << ":" << wanted;
        // A socket that opened but did not bind stays open until the destructor.
        return;
    }
    port = ntohs(address.sin_port);
}

UdpPeer::~UdpPeer()
{
    if (socket != kNoSocket) CloseSocket(socket);
#if defined(_WIN32)
    // Last, since closesocket needs Winsock still started.
    WSACleanup();
#endif
}

bool UdpPeer::Send(int toPort, const void* data, std::size_t size)
{
    if (!Bound()) return false;
    const sockaddr_in to = Loopback(toPort);
    auto sent = sendto(Native(socket), static_cast<const char*>(data), static_cast<int>(size), 0,
                       reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // An empty datagram counts as sent (0 == 0); failure gives -1.
    return sent == static_cast<decltype(sent)>(size);
}

}  // namespace vantrel::test
