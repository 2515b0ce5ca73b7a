// How many datagrams the kernel dropped for one of this process's UDP sockets
// because its receive queue was full.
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

}  // namespace vantrel::app
