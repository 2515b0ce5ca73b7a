/*
 * Opens a plain UDP socket on the loopback address and sends datagrams from it. The constructor
 * stores the port only once binding and reading it back have both worked, so a port of 0 marks
 * failure at any step, and `Send` refuses to work then. The destructor closes whatever was opened.
 */
#include "udp_peer.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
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

#include <cstring>

namespace vantrel::test {
namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

#if defined(_WIN32)
constexpr std::uintptr_t kNoSocket = INVALID_SOCKET;
void CloseSocket(std::uintptr_t s) { closesocket(static_cast<SOCKET>(s)); }
#else
// The -1 of a failed socket call, widened the same way as the constructor widens its result, so
// the two compare equal.
constexpr std::uintptr_t kNoSocket = static_cast<std::uintptr_t>(-1);
void CloseSocket(std::uintptr_t s) { close(static_cast<int>(s)); }
#endif

NativeSocket Native(std::uintptr_t s) { return static_cast<NativeSocket>(s); }

}  // namespace

UdpPeer::UdpPeer(int wanted)
{
#if defined(_WIN32)
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    socket = static_cast<std::uintptr_t>(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (socket == kNoSocket) return;
    sockaddr_in address = Loopback(wanted);
    SocketLength length = sizeof address;
    // With a wanted port of 0, only getsockname tells which one the system picked.
    if (bind(Native(socket), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(Native(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port = ntohs(address.sin_port);
}

UdpPeer::~UdpPeer()
{
    // Checked by handle, not by `Bound`: a socket whose bind failed is still open.
    if (socket != kNoSocket) CloseSocket(socket);
#if defined(_WIN32)
    WSACleanup();
#endif
}

bool UdpPeer::Send(int toPort, const std::string& bytes)
{
    if (!Bound()) return false;
    sockaddr_in to = Loopback(toPort);
    auto sent = sendto(Native(socket), bytes.data(), static_cast<int>(bytes.size()), 0,
                       reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent == static_cast<decltype(sent)>(bytes.size());
}

// Gives 0 when the probe could not be bound.
int FreeUdpPort()
{
    UdpPeer probe;
    return probe.Port();
}

}  // namespace vantrel::test
