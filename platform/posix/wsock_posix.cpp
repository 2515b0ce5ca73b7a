// The Winsock calls over BSD sockets: Winsock's checks and numbers in front of
// the system's calls, the start-ups counted per process.
#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "bsd_socket.h"
#include "seam_hook.h"
#include "winsock_error.h"
#include "wsock.h"

namespace wsock {
namespace {

constexpr uint16_t kHighestVersion = MAKEWORD(2, 2);

pthread_mutex_t socketsLock = PTHREAD_MUTEX_INITIALIZER;
// Changed only under socketsLock, so that the last clean-up and its closing of the
// sockets are one step; read without it (atomically) by every call that needs a start-up.
int startups = 0;
// The sockets this layer opened, guarded by socketsLock; grown by doubling,
// and freed when none is left, so that a module unloaded with no socket open
// leaves nothing behind.
int* openSockets = nullptr;
int openCount = 0;
int openCapacity = 0;
thread_local int lastError = 0;

// Holds socketsLock for its scope.
class SocketsLock {
public:
    SocketsLock() { pthread_mutex_lock(&socketsLock); }
    ~SocketsLock() { pthread_mutex_unlock(&socketsLock); }
    SocketsLock(const SocketsLock&) = delete;
    SocketsLock& operator=(const SocketsLock&) = delete;
};

// Adds `fd` to the open sockets (socketsLock held); false when memory runs out.
bool AddOpen(int fd)
{
    if (openCount == openCapacity) {
        const int capacity = openCapacity > 0 ? 2 * openCapacity : 16;
        void* grown = realloc(openSockets, sizeof(int) * static_cast<size_t>(capacity));
        if (!grown) return false;
        openSockets = static_cast<int*>(grown);
        openCapacity = capacity;
    }
    openSockets[openCount++] = fd;
    return true;
}

void ForgetOpen()
{
    free(openSockets);
    openSockets = nullptr;
    openCount = 0;
    openCapacity = 0;
}

// Removes `fd` from the open sockets (socketsLock held); false when it is not one.
bool RemoveOpen(int fd)
{
    for (int i = 0; i < openCount; ++i) {
        if (openSockets[i] != fd) continue;
        openSockets[i] = openSockets[--openCount];
        if (openCount == 0) ForgetOpen();
        return true;
    }
    return false;
}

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

bool Started() { return __atomic_load_n(&startups, __ATOMIC_ACQUIRE) > 0; }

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
bool NeverLocal(uint32_t address)
{
    unsigned char octets[4];
    memcpy(octets, &address, sizeof octets);
    const bool multicast = (octets[0] & 0xf0u) == 0xe0u;
    const bool loopbackBroadcast =
        octets[0] == 127 && octets[1] == 255 && octets[2] == 255 && octets[3] == 255;
    return address == INADDR_NONE || multicast || loopbackBroadcast || bsd::IsInterfaceBroadcast(address);
}

void CopyText(char* to, size_t size, const char* text)
{
    strncpy(to, text, size - 1);
    to[size - 1] = '\0';
}

}  // namespace

int WSAStartup(uint16_t version, WSADATA* data)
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
    SocketsLock hold;
    __atomic_store_n(&startups, startups + 1, __ATOMIC_RELEASE);
    return 0;
}

int WSACleanup()
{
    if (int code = detail::SeamEnter(seam::Call::WSACleanup)) return Fail(code);
    SocketsLock hold;
    if (startups == 0) return Fail(WSANOTINITIALISED);
    __atomic_store_n(&startups, startups - 1, __ATOMIC_RELEASE);
    if (startups == 0) {
        for (int i = 0; i < openCount; ++i) bsd::Close(openSockets[i]);
        ForgetOpen();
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
    SocketsLock hold;
    if (!AddOpen(fd)) {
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
    for (int i = 0; i < length && i < 4; ++i) on = on || value[i] != 0;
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
    memcpy(&ipv4, address, sizeof ipv4);
    if (ipv4.sin_family != AF_INET) return Fail(WSAEFAULT);
    if (NeverLocal(ipv4.sin_addr.s_addr)) return Fail(WSAEADDRNOTAVAIL);
    return bsd::BindIpv4(fd, ipv4.sin_addr.s_addr, ipv4.sin_port) == 0 ? 0 : FailErrno();
}

int ioctlsocket(SOCKET s, int32_t command, u_long* argument)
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

    uint32_t senderAddress = 0;
    uint16_t senderPort = 0;
    const long received = bsd::Receive(fd, buffer, static_cast<size_t>(length), senderAddress, senderPort);
    if (received < 0) return FailErrno();
    if (from != nullptr) {
        sockaddr_in sender{};
        sender.sin_family = AF_INET;
        sender.sin_port = senderPort;
        sender.sin_addr.s_addr = senderAddress;
        memcpy(from, &sender, sizeof sender);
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
        SocketsLock hold;
        if (startups == 0) return Fail(WSANOTINITIALISED);
        if (!Descriptor(s, fd)) return Fail(WSAENOTSOCK);
        if (!RemoveOpen(fd)) return Fail(WSAENOTSOCK);
    }
    return bsd::Close(fd) == 0 ? 0 : FailErrno();
}

void Sleep(uint32_t milliseconds)
{
    detail::SeamSleep(milliseconds);
    timespec left = {static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal cuts the sleep short: what is left is slept again.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) continue;
}

}  // namespace wsock
