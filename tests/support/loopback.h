// The IPv4 loopback address with a port, for sockets of the system's own.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

namespace vantrel::test {

// 127.0.0.1:`port`, 0 for the system's pick.
sockaddr_in Loopback(int port);

}  // namespace vantrel::test
