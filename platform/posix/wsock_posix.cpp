// The Winsock calls over BSD sockets: Winsock's checks and numbers in front of
// the system's calls, the start-ups counted per process.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "bsd_socket.h"
#include "seam_hook.h"
#include "winsock_error.h"
#include "wsock.h"

namespace wsock {
namespace {

constexpr std::uint16_t kHighestVersion = MAKEWORD(2, 2);

std::mutex socketsLock;
// Changed only under socketsLock, so that the last clean-up and its closing of the
// sockets are one step; read without it by every call that needs a start-up.
std::atomic<int> startups{0};
std::vector<int> openSockets;  // the sockets this layer opened; guarded by socketsLock
thread_local int lastError = 0;

int Fail(int code)
{
    lastError = code;
    return SOCKET_ERROR;
}

SOCKET FailSocket(int code)
{
    lastError = code;
    return INVALID_SOCKET;
}

int FailErrno() { return Fail(WinsockError(errno)); }

bool Started() { return startups.load(std::memory_order_acquire) > 0; }

// The descriptor a handle names; false for values no descriptor can have.
bool Descriptor(SOCKET s, int& fd)
{
    if (s > static_cast<SOCKET>(INT_MAX)) return false;
    fd = static_cast<int>(s);
    return true;
}

// Addresses Linux binds and Windows refuses as no address of this machine:
// the limited broadcast, a multicast group (224.0.0.0/4), the loopback net's
// broadcast and an interface's. Bound, such a socket hears only what is sent
// to that address, or nothing. `address` is in network byte order.
bool NeverLocal(std::uint32_t address)
{
    unsigned char octets[4];
    std::memcpy(octets, &address, sizeof octets);
    const bool multicast = (octets[0] & 0xf0u) == 0xe0u;
    const bool loopbackBroadcast =
        octets[0] == 127 && octets[1] == 255 && octets[2] == 255 && octets[3] == 255;
    return address == INADDR_NONE || multicast || loopbackBroadcast || bsd::IsInterfaceBroadcast(address);
}

void CopyText(char* to, std::size_t size, const char* text)
{
    std::strncpy(to, text, size - 1);
    to[size - 1] = '\0';
}

}  // namespace

int WSAStartup(std::uint16_t version, WSADATA* data)
{
    if (int code = detail::SeamEnter(seam::Call::WSAStartup)) return code;
    const unsigned major = version & 0xffu;
    const unsigned minor = version >> 8;
    if (major < 1) return WSAVERNOTSUPPORTED;
    if (data == nullptr) return WSAEFAULT;
    const bool aboveHighest = major > 2 || (major == 2 && minor > 2);
    *data = WSADATA{};
    data->wVersion = aboveHighest ? kHighestVersion : version;
    data->wHighVersion = kHighestVersion;
    CopyText(data->szDescription, sizeof data->szDescription, "Winsock 2.2 over BSD sockets");
    CopyText(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
    std::lock_guard<std::mutex> hold(socketsLock);
    ++startups;
    return 0;
}

int WSACleanup()
{
    if (int code = detail::SeamEnter(seam::Call::WSACleanup)) return Fail(code);
    std::lock_guard<std::mutex> hold(socketsLock);
    if (startups == 0) return Fail(WSANOTINITIALISED);
    if (--startups == 0) {
        for (int fd : openSockets) bsd::Close(fd);
        openSockets.clear();
    }
    return 0;
}

int WSAGetLastError() { return lastError; }

SOCKET socket(int family, int type, int protocol)
{
    if (int code = detail::SeamEnter(seam::Call::socket)) return FailSocket(code);
    if (!Started()) return FailSocket(WSANOTINITIALISED);
    if (family != AF_INET) return FailSocket(WSAEAFNOSUPPORT);
    if (type != SOCK_DGRAM) return FailSocket(WSAESOCKTNOSUPPORT);
    if (protocol != 0 && protocol != IPPROTO_UDP) return FailSocket(WSAEPROTONOSUPPORT);
    const int fd = bsd::OpenUdp();
    if (fd < 0) return FailSocket(WinsockError(errno));
    try {
        std::lock_guard<std::mutex> hold(socketsLock);
        openSockets.push_back(fd);
    } catch (const std::bad_alloc&) {
        bsd::Close(fd);
        return FailSocket(WSAENOBUFS);
    }
    return static_cast<SOCKET>(fd);
}

int setsockopt(SOCKET s, int level, int option, const char* value, int length)
{
    if (int code = detail::SeamEnter(seam::Call::setsockopt)) return Fail(code);
    if (!Started()) return Fail(WSANOTINITIALISED);
    int fd;
    if (!Descriptor(s, fd)) return Fail(WSAENOTSOCK);
    if (level != SOL_SOCKET) return Fail(WSAEINVAL);
    if (option != SO_BROADCAST) return Fail(WSAENOPROTOOPT);
    if (value == nullptr || length < 1) return Fail(WSAEFAULT);
    // Windows takes a BOOL of any width up to four bytes; Linux wants an int.
    bool on = false;
    for (int i = 0; i < std::min(length, 4); ++i) on = on || value[i] != 0;
    return bsd::SetBroadcast(fd, on) == 0 ? 0 : FailErrno();
}

int bind(SOCKET s, const sockaddr* address, int length)
{
    if (int code = detail::SeamEnter(seam::Call::bind)) return Fail(code);
    if (!Started()) return Fail(WSANOTINITIALISED);
    int fd;
    if (!Descriptor(s, fd)) return Fail(WSAENOTSOCK);
    if (address == nullptr || length < static_cast<int>(sizeof(sockaddr_in))) return Fail(WSAEFAULT);
    sockaddr_in ipv4;
    std::memcpy(&ipv4, address, sizeof ipv4);
    if (ipv4.sin_family != AF_INET) return Fail(WSAEFAULT);
    if (NeverLocal(ipv4.sin_addr.s_addr)) return Fail(WSAEADDRNOTAVAIL);
    return bsd::BindIpv4(fd, ipv4.sin_addr.s_addr, ipv4.sin_port) == 0 ? 0 : FailErrno();
}

int ioctlsocket(SOCKET s, std::int32_t command, u_long* argument)
{
    if (int code = detail::SeamEnter(seam::Call::ioctlsocket)) return Fail(code);
    if (!Started()) return Fail(WSANOTINITIALISED);
    int fd;
    if (!Descriptor(s, fd)) return Fail(WSAENOTSOCK);
    if (command != FIONBIO) return Fail(WSAEOPNOTSUPP);
    if (argument == nullptr) return Fail(WSAEFAULT);
    return bsd::SetNonblocking(fd, *argument != 0) == 0 ? 0 : FailErrno();
}

int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength)
{
    if (int code = detail::SeamEnter(seam::Call::recvfrom)) return Fail(code);
    if (!Started()) return Fail(WSANOTINITIALISED);
    int fd;
    if (!Descriptor(s, fd)) return Fail(WSAENOTSOCK);
    if (length < 0 || (buffer == nullptr && length > 0)) return Fail(WSAEFAULT);
    if (from != nullptr && (fromLength == nullptr || *fromLength < static_cast<int>(sizeof(sockaddr_in)))) {
        return Fail(WSAEFAULT);
    }
    if (flags != 0) return Fail(WSAEOPNOTSUPP);

    std::uint32_t senderAddress = 0;
    std::uint16_t senderPort = 0;
    const long received =
        bsd::Receive(fd, buffer, static_cast<std::size_t>(length), senderAddress, senderPort);
    if (received < 0) return FailErrno();
    if (from != nullptr) {
        sockaddr_in sender{};
        sender.sin_family = AF_INET;
        sender.sin_port = senderPort;
        sender.sin_addr.s_addr = senderAddress;
        std::memcpy(from, &sender, sizeof sender);
        *fromLength = sizeof sender;
    }
    // Windows drops the rest of a datagram that did not fit and says so.
    if (received > length) return Fail(WSAEMSGSIZE);
    return static_cast<int>(received);
}

int closesocket(SOCKET s)
{
    if (int code = detail::SeamEnter(seam::Call::closesocket)) return Fail(code);
    int fd;
    {
        std::lock_guard<std::mutex> hold(socketsLock);
        if (startups == 0) return Fail(WSANOTINITIALISED);
        if (!Descriptor(s, fd)) return Fail(WSAENOTSOCK);
        const auto open = std::find(openSockets.begin(), openSockets.end(), fd);
        if (open == openSockets.end()) return Fail(WSAENOTSOCK);
        openSockets.erase(open);
    }
    return bsd::Close(fd) == 0 ? 0 : FailErrno();
}

void Sleep(std::uint32_t milliseconds)
{
    detail::SeamSleep(milliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace wsock
