/*
 * Opens datagram sockets on loopback and can let the system choose their ports. BoundSocket serves
 * both users: FreeUdpPort keeps the number and closes the socket at once, while UdpSender holds
 * the socket until its destructor. Winsock must already be started, as nothing here calls
 * WSAStartup.
 */
#include "udp_sender.h"

#include "check.h"

#include <winsock2.h>

namespace vantrel::abitest {
namespace {

// A socket bound to 127.0.0.1:`port` (0: the system picks), and its port.
SOCKET BoundSocket(int port, int* boundPort)
{
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    ABI_CHECK(s != INVALID_SOCKET, "socket failed: %d", WSAGetLastError());
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    address.sin_port = htons(static_cast<u_short>(port));
    ABI_CHECK(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind failed: %d",
              WSAGetLastError());
    int length = sizeof address;
    // For port 0 bind leaves the caller's address unchanged; getsockname writes the chosen number
    // into it.
    ABI_CHECK(getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0, "getsockname failed: %d",
              WSAGetLastError());
    *boundPort = ntohs(address.sin_port);
    return s;
}

}  // namespace

int FreeUdpPort()
{
    int port = 0;
    closesocket(BoundSocket(0, &port));
    return port;
}

// Were the handle initialised first, port(0) would wipe out the number BoundSocket had stored.
UdpSender::UdpSender() : port(0), handle(BoundSocket(0, &port)) {}

UdpSender::~UdpSender() { closesocket(handle); }

void UdpSender::Send(int toPort, const void* bytes, int count)
{
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(static_cast<u_short>(toPort));
    int sent = sendto(handle, static_cast<const char*>(bytes), count, 0, reinterpret_cast<sockaddr*>(&to),
                      sizeof to);
    ABI_CHECK(sent == count, "sendto sent %d of %d bytes: %d", sent, count, WSAGetLastError());
}

}  // namespace vantrel::abitest
