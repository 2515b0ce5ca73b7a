// How many datagrams the kernel dropped for UDP sockets because their
// receive queues were full: one of this process's, or those of whatever
// program owns a port.
#pragma once

#include <cstdint>
#include <optional>

namespace vantrel::app {

// On Linux, the `drops` column of /proc/net/udp for the socket of this
// process (matched by its inode, from /proc/self/fd) bound to local `port`;
// 0 when the process holds no such socket. None where the count cannot be
// read (Windows has no such count). Read it while the socket is open: the
// count goes with it.
std::optional<std::uint64_t> SocketDrops(int port);

// The sockets of any process bound to local UDP `port` (IPv4 and IPv6, as
// /proc/net/udp and udp6 list them) and the sum of their drops.
struct PortOwners {
    int sockets = 0;
    std::uint64_t drops = 0;
};
// None where the counts cannot be read.
std::optional<PortOwners> OwnerDrops(int port);

}  // namespace vantrel::app
