#include "native_udp.h"

#ifdef _WIN32
#include <winsock2.h>
using Length = int;
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
using SOCKET = int;
using Length = socklen_t;
#define closesocket close
#endif

#ifndef _WIN32
#include <fcntl.h>
#endif

namespace native {

bool broadcast_on(std::uintptr_t socket) {
  int value = 0;
  Length length = sizeof value;
  return ::getsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_BROADCAST,
                      reinterpret_cast<char*>(&value), &length) == 0 &&
         value != 0;
}

void limit_blocking(std::uintptr_t socket, int milliseconds) {
#ifdef _WIN32
  const DWORD limit = static_cast<DWORD>(milliseconds);
#else
  const timeval limit{milliseconds / 1000, milliseconds % 1000 * 1000};
#endif
  ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_RCVTIMEO,
               reinterpret_cast<const char*>(&limit), sizeof limit);
}

std::optional<bool> nonblocking(std::uintptr_t socket) {
#ifdef _WIN32
  (void)socket;
  return std::nullopt;
#else
  const int flags = ::fcntl(static_cast<SOCKET>(socket), F_GETFL);
  if (flags < 0) return std::nullopt;
  return (flags & O_NONBLOCK) != 0;
#endif
}

}  // namespace native
