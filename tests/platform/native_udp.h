// The system's own sockets, beside the layer under test: a look at a socket's
// options from outside the layer. (The peer that sends datagrams is the tests'
// shared UdpPeer.)
#pragma once

#include <cstdint>
#include <optional>

namespace native {

// Whether SO_BROADCAST is on for a socket of the layer.
bool BroadcastOn(std::uintptr_t socket);

// Bounds how long a blocking receive on `socket` may wait, so that a socket left
// blocking by a fault fails the test instead of hanging it.
void LimitBlocking(std::uintptr_t socket, int milliseconds);

// Whether `socket` is non-blocking, where the system can tell (Windows cannot).
std::optional<bool> Nonblocking(std::uintptr_t socket);

// The broadcast address (network byte order) of an IPv4 interface of this
// machine other than loopback, as the system lists them; none when there is
// no such interface.
std::optional<std::uint32_t> InterfaceBroadcast();

}  // namespace native
