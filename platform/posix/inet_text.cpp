// Address text and byte order, as Winsock gives them: the C library's
// inet_addr, htons and ntohs give the same answers; inet_ntoa is our own.
#include <string.h>

#include "bsd_socket.h"
#include "wsock.h"

namespace wsock {
namespace {

// "0" to "255": each octet's digits and how many there are.
struct OctetText {
    char digits[3];
    unsigned char length;
};

struct OctetTexts {
    OctetText of[256];
};

constexpr OctetTexts MakeOctetTexts()
{
    OctetTexts texts{};
    for (int value = 0; value < 256; ++value) {
        OctetText& text = texts.of[value];
        if (value >= 100) text.digits[text.length++] = static_cast<char>('0' + value / 100);
        if (value >= 10) text.digits[text.length++] = static_cast<char>('0' + value / 10 % 10);
        text.digits[text.length++] = static_cast<char>('0' + value % 10);
    }
    return texts;
}

constexpr OctetTexts kOctetTexts = MakeOctetTexts();

}  // namespace

uint32_t inet_addr(const char* text) { return bsd::ParseIpv4(text); }

char* inet_ntoa(in_addr address)
{
    // At most "255.255.255.255" and its terminator, in a buffer of this thread's.
    // Written by hand rather than the C library's, which formats with snprintf:
    // that costs more than the receive it follows, once per datagram. Each octet
    // is copied from a table, all three digit places at once (the places past
    // its length are written over by what follows: at most 15 bytes in all).
    thread_local char text[16];
    unsigned char bytes[4];
    memcpy(bytes, &address.s_addr, sizeof bytes);
    char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) *p++ = '.';
        const OctetText& octet = kOctetTexts.of[bytes[i]];
        memcpy(p, octet.digits, sizeof octet.digits);
        p += octet.length;
    }
    *p = '\0';
    return text;
}

uint16_t htons(uint16_t host) { return bsd::HostToNetwork(host); }

uint16_t ntohs(uint16_t network) { return bsd::NetworkToHost(network); }

}  // namespace wsock
