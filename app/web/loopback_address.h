// Whether a socket address reaches only this machine: 127.0.0.0/8, ::1, or
// an IPv4-mapped 127 address. Linux only (the page's server).
#pragma once

#include <sys/socket.h>

namespace vantrel::app {

bool IsLoopback(const sockaddr_storage& address);

}  // namespace vantrel::app
