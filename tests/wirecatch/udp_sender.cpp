/*
 * Sends datagrams from a loopback UDP socket of its own, with one body of code for Winsock and
 * POSIX. The constructor binds to a port the system picks and keeps the handle and port only once
 * every step has worked; Send and the destructor then use that handle.
 */
#include "udp_sender.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
using AddressLength = int;
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
using SOCKET = int;
using AddressLength = socklen_t;
// Gives the POSIX side the Winsock names, so the code below needs no further branches for handles.
constexpr SOCKET INVALID_SOCKET = -1;
inline int closesocket(SOCKET s) { return ::close(s); }
#endif

namespace vantrel::test {
namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

}  // namespace

// Starting from the invalid handle lets every early return leave the destructor no socket to
// close.
UdpSender::UdpSender() : handle(static_cast<std::uintptr_t>(INVALID_SOCKET))
{
#ifdef _WIN32
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        ADD_FAILURE() << "sender: WSAStartup failed";
        return;
    }
#endif
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = Loopback(0);
    AddressLength length = sizeof address;
    // The order matters: a failed step skips the later ones, and getsockname replaces the
    // requested port 0 with the one really assigned.
    if (s == INVALID_SOCKET || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "sender: no socket on 127.0.0.1";
        if (s != INVALID_SOCKET) closesocket(s);
        return;
    }
    handle = static_cast<std::uintptr_t>(s);
    port = ntohs(address.sin_port);
}

UdpSender::~UdpSender()
{
    if (handle != static_cast<std::uintptr_t>(INVALID_SOCKET)) closesocket(static_cast<SOCKET>(handle));
#ifdef _WIN32
    ::WSACleanup();
#endif
}

bool UdpSender::Send(int toPort, const std::string& bytes)
{
    const sockaddr_in to = Loopback(toPort);
    auto sent = ::sendto(static_cast<SOCKET>(handle), bytes.data(), static_cast<int>(bytes.size()), 0,
                         reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // The type of `sent` differs between platforms, hence the decltype. An error returns -1, which
    // matches no string's size.
    return sent == static_cast<decltype(sent)>(bytes.size());
}

}  // namespace vantrel::test
