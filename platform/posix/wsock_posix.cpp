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

constexpr int kUdpProtocol = 17;
constexpr std::uint16_t kHighestVersion = MAKEWORD(2, 2);

std::mutex g_lock;
// Changed only under g_lock, so that the last clean-up and its closing of the
// sockets are one step; read without it by every call that needs a start-up.
std::atomic<int> g_startups{0};
std::vector<int> g_sockets;  // the sockets this layer opened; guarded by g_lock
thread_local int t_last_error = 0;

int fail(int code) {
  t_last_error = code;
  return SOCKET_ERROR;
}

SOCKET fail_socket(int code) {
  t_last_error = code;
  return INVALID_SOCKET;
}

int fail_errno() { return fail(winsock_error(errno)); }

bool started() { return g_startups.load(std::memory_order_acquire) > 0; }

// The descriptor a handle names; false for values no descriptor can have.
bool descriptor(SOCKET s, int& fd) {
  if (s > static_cast<SOCKET>(INT_MAX)) return false;
  fd = static_cast<int>(s);
  return true;
}

// Addresses Linux binds and Windows refuses as no address of this machine:
// the limited broadcast, a multicast group (224.0.0.0/4), the loopback net's
// broadcast and an interface's. Bound, such a socket hears only what is sent
// to that address, or nothing. `address` is in network byte order.
bool never_local(std::uint32_t address) {
  unsigned char octets[4];
  std::memcpy(octets, &address, sizeof octets);
  const bool multicast = (octets[0] & 0xf0u) == 0xe0u;
  const bool loopback_broadcast = octets[0] == 127 && octets[1] == 255 && octets[2] == 255 && octets[3] == 255;
  return address == INADDR_NONE || multicast || loopback_broadcast || bsd::is_interface_broadcast(address);
}

void copy_text(char* to, std::size_t size, const char* text) {
  std::strncpy(to, text, size - 1);
  to[size - 1] = '\0';
}

}  // namespace

int WSAStartup(std::uint16_t version, WSADATA* data) {
  if (int code = detail::seam_enter(seam::Call::WSAStartup)) return code;
  const unsigned major = version & 0xffu;
  const unsigned minor = version >> 8;
  if (major < 1) return WSAVERNOTSUPPORTED;
  if (data == nullptr) return WSAEFAULT;
  const bool above_highest = major > 2 || (major == 2 && minor > 2);
  *data = WSADATA{};
  data->wVersion = above_highest ? kHighestVersion : version;
  data->wHighVersion = kHighestVersion;
  copy_text(data->szDescription, sizeof data->szDescription, "Winsock 2.2 over BSD sockets");
  copy_text(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
  std::lock_guard<std::mutex> hold(g_lock);
  ++g_startups;
  return 0;
}

int WSACleanup() {
  if (int code = detail::seam_enter(seam::Call::WSACleanup)) return fail(code);
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_startups == 0) return fail(WSANOTINITIALISED);
  if (--g_startups == 0) {
    for (int fd : g_sockets) bsd::close(fd);
    g_sockets.clear();
  }
  return 0;
}

int WSAGetLastError() { return t_last_error; }

SOCKET socket(int family, int type, int protocol) {
  if (int code = detail::seam_enter(seam::Call::socket)) return fail_socket(code);
  if (!started()) return fail_socket(WSANOTINITIALISED);
  if (family != AF_INET) return fail_socket(WSAEAFNOSUPPORT);
  if (type != SOCK_DGRAM) return fail_socket(WSAESOCKTNOSUPPORT);
  if (protocol != 0 && protocol != kUdpProtocol) return fail_socket(WSAEPROTONOSUPPORT);
  const int fd = bsd::open_udp();
  if (fd < 0) return fail_socket(winsock_error(errno));
  try {
    std::lock_guard<std::mutex> hold(g_lock);
    g_sockets.push_back(fd);
  } catch (const std::bad_alloc&) {
    bsd::close(fd);
    return fail_socket(WSAENOBUFS);
  }
  return static_cast<SOCKET>(fd);
}

int setsockopt(SOCKET s, int level, int option, const char* value, int length) {
  if (int code = detail::seam_enter(seam::Call::setsockopt)) return fail(code);
  if (!started()) return fail(WSANOTINITIALISED);
  int fd;
  if (!descriptor(s, fd)) return fail(WSAENOTSOCK);
  if (level != SOL_SOCKET) return fail(WSAEINVAL);
  if (option != SO_BROADCAST) return fail(WSAENOPROTOOPT);
  if (value == nullptr || length < 1) return fail(WSAEFAULT);
  // Windows takes a BOOL of any width up to four bytes; Linux wants an int.
  bool on = false;
  for (int i = 0; i < std::min(length, 4); ++i) on = on || value[i] != 0;
  return bsd::set_broadcast(fd, on) == 0 ? 0 : fail_errno();
}

int bind(SOCKET s, const sockaddr* address, int length) {
  if (int code = detail::seam_enter(seam::Call::bind)) return fail(code);
  if (!started()) return fail(WSANOTINITIALISED);
  int fd;
  if (!descriptor(s, fd)) return fail(WSAENOTSOCK);
  if (address == nullptr || length < static_cast<int>(sizeof(sockaddr_in))) return fail(WSAEFAULT);
  sockaddr_in ipv4;
  std::memcpy(&ipv4, address, sizeof ipv4);
  if (ipv4.sin_family != AF_INET) return fail(WSAEFAULT);
  if (never_local(ipv4.sin_addr.s_addr)) return fail(WSAEADDRNOTAVAIL);
  return bsd::bind_ipv4(fd, ipv4.sin_addr.s_addr, ipv4.sin_port) == 0 ? 0 : fail_errno();
}

int ioctlsocket(SOCKET s, std::int32_t command, u_long* argument) {
  if (int code = detail::seam_enter(seam::Call::ioctlsocket)) return fail(code);
  if (!started()) return fail(WSANOTINITIALISED);
  int fd;
  if (!descriptor(s, fd)) return fail(WSAENOTSOCK);
  if (command != FIONBIO) return fail(WSAEOPNOTSUPP);
  if (argument == nullptr) return fail(WSAEFAULT);
  return bsd::set_nonblocking(fd, *argument != 0) == 0 ? 0 : fail_errno();
}

int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength) {
  if (int code = detail::seam_enter(seam::Call::recvfrom)) return fail(code);
  if (!started()) return fail(WSANOTINITIALISED);
  int fd;
  if (!descriptor(s, fd)) return fail(WSAENOTSOCK);
  if (length < 0 || (buffer == nullptr && length > 0)) return fail(WSAEFAULT);
  if (from != nullptr &&
      (fromLength == nullptr || *fromLength < static_cast<int>(sizeof(sockaddr_in)))) {
    return fail(WSAEFAULT);
  }
  if (flags != 0) return fail(WSAEOPNOTSUPP);

  std::uint32_t sender_address = 0;
  std::uint16_t sender_port = 0;
  const long received = bsd::receive(fd, buffer, static_cast<std::size_t>(length),
                                     sender_address, sender_port);
  if (received < 0) return fail_errno();
  if (from != nullptr) {
    sockaddr_in sender{};
    sender.sin_family = AF_INET;
    sender.sin_port = sender_port;
    sender.sin_addr.s_addr = sender_address;
    std::memcpy(from, &sender, sizeof sender);
    *fromLength = sizeof sender;
  }
  // Windows drops the rest of a datagram that did not fit and says so.
  if (received > length) return fail(WSAEMSGSIZE);
  return static_cast<int>(received);
}

int closesocket(SOCKET s) {
  if (int code = detail::seam_enter(seam::Call::closesocket)) return fail(code);
  int fd;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_startups == 0) return fail(WSANOTINITIALISED);
    if (!descriptor(s, fd)) return fail(WSAENOTSOCK);
    const auto open = std::find(g_sockets.begin(), g_sockets.end(), fd);
    if (open == g_sockets.end()) return fail(WSAENOTSOCK);
    g_sockets.erase(open);
  }
  return bsd::close(fd) == 0 ? 0 : fail_errno();
}

void Sleep(std::uint32_t milliseconds) {
  detail::seam_sleep(milliseconds);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace wsock
