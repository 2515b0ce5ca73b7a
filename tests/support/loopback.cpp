#include "loopback.h"

#if !defined(_WIN32)
#include <arpa/inet.h>
#endif

#include <cstdint>

namespace vantrel::test {

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace vantrel::test
