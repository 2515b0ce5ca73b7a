// The sockets face of Wirecatch: the Winsock 2 calls it makes, by their names.
//
// Callers write the calls qualified (`wsock::socket(...)`, `wsock::bind(...)`) and
// use the types and constants unqualified after `using namespace wsock;`.
// On Windows the calls pass through to ws2_32 and the constants are winsock2's own
// macros; elsewhere this layer gives the same calls over BSD sockets, with Winsock's
// numbers, record layouts and documented behaviour.
//
// Every call may be made from any thread; WSAGetLastError is per thread.
#pragma once

#include <stdint.h>

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>

namespace wsock {

using ::in_addr;
using ::sockaddr;
using ::sockaddr_in;
using ::SOCKET;
using ::u_long;
using ::WSADATA;

using ::htons;
using ::inet_addr;
using ::inet_ntoa;
using ::ntohs;
using ::WSAGetLastError;

int WSAStartup(WORD version, WSADATA* data);
int WSACleanup();
SOCKET socket(int family, int type, int protocol);
int setsockopt(SOCKET s, int level, int option, const char* value, int length);
// Refuses INADDR_NONE, 127.255.255.255 and addresses of other machines (so
// multicast groups and adapters' broadcasts) with WSAEADDRNOTAVAIL, as Windows
// does and Wine does not.
int bind(SOCKET s, const sockaddr* address, int length);
int ioctlsocket(SOCKET s, long command, u_long* argument);
int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength);
int closesocket(SOCKET s);
void Sleep(DWORD milliseconds);

}  // namespace wsock

#else  // BSD sockets

// The system's socket headers define these names as macros with other values; a
// translation unit that needs both keeps them apart (see posix/bsd_socket.h).
#if defined(AF_INET) || defined(SOL_SOCKET) || defined(INADDR_ANY) || defined(FIONBIO)
#error "wsock.h cannot share a translation unit with the system's socket headers"
#endif

namespace wsock {

// A socket handle: unsigned and pointer-sized, as on Windows.
using SOCKET = uintptr_t;
// The type glibc's <sys/types.h> gives the same name, so that both may be seen.
using u_long = unsigned long;

struct in_addr {
    uint32_t s_addr;  // network byte order
};

struct sockaddr {
    uint16_t sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    int16_t sin_family;
    uint16_t sin_port;  // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};

// What WSAStartup reports; 32-bit Windows' field order.
struct WSADATA {
    uint16_t wVersion;
    uint16_t wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    uint16_t iMaxSockets;
    uint16_t iMaxUdpDg;
    char* lpVendorInfo;
};

inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int AF_INET = 2;
inline constexpr int SOCK_DGRAM = 2;
inline constexpr int IPPROTO_UDP = 17;
inline constexpr int SOL_SOCKET = 0xffff;
inline constexpr int SO_BROADCAST = 0x0020;
inline constexpr int32_t FIONBIO = static_cast<int32_t>(0x8004667Eu);
inline constexpr uint32_t INADDR_ANY = 0x00000000u;
inline constexpr uint32_t INADDR_NONE = 0xffffffffu;

constexpr uint16_t MAKEWORD(unsigned low, unsigned high)
{
    return static_cast<uint16_t>((low & 0xffu) | ((high & 0xffu) << 8));
}

// Winsock's error numbers, as WSAGetLastError gives them.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEDESTADDRREQ = 10039;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTOTYPE = 10041;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAESOCKTNOSUPPORT = 10044;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEPFNOSUPPORT = 10046;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSASYSCALLFAILURE = 10107;

// Counted per process. 0 on success, else the error number (WSAVERNOTSUPPORTED
// below version 1.0, WSAEFAULT for a null `data`); a version above 2.2 gets 2.2.
int WSAStartup(uint16_t version, WSADATA* data);
// Gives back one start-up; the last one closes every socket still open, as Winsock
// does. Without a start-up it fails with WSANOTINITIALISED.
int WSACleanup();
// The error number of the call that failed last on this thread; calls that succeed
// leave it as it was.
int WSAGetLastError();

// AF_INET and SOCK_DGRAM only, protocol 0 or UDP's 17. Socket calls fail with
// WSANOTINITIALISED while no start-up is held.
SOCKET socket(int family, int type, int protocol);
// SOL_SOCKET/SO_BROADCAST only, with a value of 1 to 4 bytes: any non-zero byte
// switches broadcast on.
int setsockopt(SOCKET s, int level, int option, const char* value, int length);
// An AF_INET address of 16 bytes, of this machine. INADDR_NONE, a multicast
// group, 127.255.255.255 and an interface's broadcast address are refused with
// WSAEADDRNOTAVAIL, as on Windows (the system would bind them). No address-reuse
// is set.
int bind(SOCKET s, const sockaddr* address, int length);
// FIONBIO only: a non-zero argument makes the socket non-blocking.
int ioctlsocket(SOCKET s, int32_t command, u_long* argument);
// Takes one datagram; flags must be 0. A datagram longer than `length` fills the
// buffer, is dropped and fails with WSAEMSGSIZE; `from` is written either way.
int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength);
// Closes a socket made by this layer; any other handle fails with WSAENOTSOCK.
int closesocket(SOCKET s);

// Dotted IPv4 text in network byte order: "a.b.c.d", "a.b.c", "a.b" or "a", each
// part decimal, octal (leading 0) or hexadecimal (0x), ended by the text's end or
// a blank. INADDR_NONE for anything else.
uint32_t inet_addr(const char* text);
// "a.b.c.d" in an area of this layer's, per thread, valid until the next call.
char* inet_ntoa(in_addr address);
uint16_t htons(uint16_t host);
uint16_t ntohs(uint16_t network);

void Sleep(uint32_t milliseconds);

}  // namespace wsock

#endif
