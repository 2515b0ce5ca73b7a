// Address text and byte order, as Winsock gives them: the C library's
// inet_addr, htons and ntohs give the same answers; inet_ntoa is our own.
#include <cstring>

#include "bsd_socket.h"
#include "wsock.h"

namespace wsock {
namespace {

// Writes `value` in decimal, without leading zeros; the end of the digits.
char* appendDecimal(char* p, unsigned char value)
{
    if (value >= 100) *p++ = static_cast<char>('0' + value / 100);
    if (value >= 10) *p++ = static_cast<char>('0' + value / 10 % 10);
    *p++ = static_cast<char>('0' + value % 10);
    return p;
}

}  // namespace

std::uint32_t inet_addr(const char* text) { return bsd::ParseIpv4(text); }

char* inet_ntoa(in_addr address)
{
    // At most "255.255.255.255" and its terminator, in a buffer of this thread's.
    // Written by hand rather than the C library's, which formats with snprintf:
    // that costs more than the receive it follows, once per datagram, and the
    // receiver's benchmark (within 15% of a raw recvfrom) leaves no room for it.
    thread_local char text[16];
    unsigned char bytes[4];
    std::memcpy(bytes, &address.s_addr, sizeof bytes);
    char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) *p++ = '.';
        p = appendDecimal(p, bytes[i]);
    }
    *p = '\0';
    return text;
}

std::uint16_t htons(std::uint16_t host) { return bsd::HostToNetwork(host); }

std::uint16_t ntohs(std::uint16_t network) { return bsd::NetworkToHost(network); }

}  // namespace wsock
