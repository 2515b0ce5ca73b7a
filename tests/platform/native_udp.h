// The system's own sockets, beside the layer under test: a peer that sends
// datagrams, and looks at a socket's options from outside the layer.
#pragma once

#include <cstdint>
#include <optional>

namespace native {

// A UDP socket on 127.0.0.1 at a port the system picks.
class Peer {
 public:
  Peer();
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  std::uint16_t port() const { return port_; }
  // True when all `size` bytes went to 127.0.0.1:`to_port` as one datagram.
  bool send(std::uint16_t to_port, const void* data, int size);

 private:
  std::uintptr_t socket_;
  std::uint16_t port_ = 0;
};

// Whether SO_BROADCAST is on for a socket of the layer.
bool broadcast_on(std::uintptr_t socket);

// Bounds how long a blocking receive on `socket` may wait, so that a socket left
// blocking by a fault fails the test instead of hanging it.
void limit_blocking(std::uintptr_t socket, int milliseconds);

// Whether `socket` is non-blocking, where the system can tell (Windows cannot).
std::optional<bool> nonblocking(std::uintptr_t socket);

// The broadcast address (network byte order) of an IPv4 interface of this
// machine other than loopback, as the system lists them; none when there is
// no such interface.
std::optional<std::uint32_t> interface_broadcast();

}  // namespace native
