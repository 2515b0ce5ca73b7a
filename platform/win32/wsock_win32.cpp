// The face on Windows: ws2_32 itself, counted for the seam, plus the bind
// refusals that Wine's reimplementation lacks.
#include "wsock.h"

#include <iphlpapi.h>

#include <cstring>
#include <vector>

#include "seam_hook.h"

namespace wsock {
namespace {

int fail(int code) {
  ::WSASetLastError(code);
  return SOCKET_ERROR;
}

// Whether `address` (network byte order) is one of this machine's: any, the
// loopback net but its broadcast, or an address of an adapter (so never a
// multicast group or an adapter's broadcast). When the adapters cannot be
// read, Winsock is left to judge.
bool is_local(std::uint32_t address) {
  const std::uint32_t host_order = ::ntohl(address);
  if (address == INADDR_ANY || ((host_order >> 24) == 127 && host_order != 0x7fffffffu)) return true;
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result = ::GetAdaptersAddresses(
        AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
        nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result != NO_ERROR) return true;
  for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());
       adapter != nullptr; adapter = adapter->Next) {
    for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
      sockaddr_in own;
      std::memcpy(&own, unicast->Address.lpSockaddr, sizeof own);
      if (own.sin_addr.s_addr == address) return true;
    }
  }
  return false;
}

// Windows binds only an address of this machine, and so refuses INADDR_NONE;
// Wine binds any address, and hands INADDR_NONE, 127.255.255.255 and the like
// to Linux, which would bind them and hear only broadcasts.
bool foreign_address(const sockaddr* address, int length) {
  if (address == nullptr || length < static_cast<int>(sizeof(sockaddr_in))) return false;
  sockaddr_in ipv4;
  std::memcpy(&ipv4, address, sizeof ipv4);
  return ipv4.sin_family == AF_INET &&
         (ipv4.sin_addr.s_addr == INADDR_NONE || !is_local(ipv4.sin_addr.s_addr));
}

}  // namespace

int WSAStartup(WORD version, WSADATA* data) {
  if (int code = detail::seam_enter(seam::Call::WSAStartup)) return code;
  return ::WSAStartup(version, data);
}

int WSACleanup() {
  if (int code = detail::seam_enter(seam::Call::WSACleanup)) return fail(code);
  return ::WSACleanup();
}

SOCKET socket(int family, int type, int protocol) {
  if (int code = detail::seam_enter(seam::Call::socket)) {
    fail(code);
    return INVALID_SOCKET;
  }
  return ::socket(family, type, protocol);
}

int setsockopt(SOCKET s, int level, int option, const char* value, int length) {
  if (int code = detail::seam_enter(seam::Call::setsockopt)) return fail(code);
  return ::setsockopt(s, level, option, value, length);
}

int bind(SOCKET s, const sockaddr* address, int length) {
  if (int code = detail::seam_enter(seam::Call::bind)) return fail(code);
  if (foreign_address(address, length)) return fail(WSAEADDRNOTAVAIL);
  return ::bind(s, address, length);
}

int ioctlsocket(SOCKET s, long command, u_long* argument) {
  if (int code = detail::seam_enter(seam::Call::ioctlsocket)) return fail(code);
  return ::ioctlsocket(s, command, argument);
}

int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength) {
  if (int code = detail::seam_enter(seam::Call::recvfrom)) return fail(code);
  return ::recvfrom(s, buffer, length, flags, from, fromLength);
}

int closesocket(SOCKET s) {
  if (int code = detail::seam_enter(seam::Call::closesocket)) return fail(code);
  return ::closesocket(s);
}

void Sleep(DWORD milliseconds) {
  detail::seam_sleep(milliseconds);
  ::Sleep(milliseconds);
}

}  // namespace wsock
