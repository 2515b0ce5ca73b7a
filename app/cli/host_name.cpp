#include "host_name.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace vantrel::app {

std::optional<std::string> Ipv4Address(const std::string& text, std::string* error)
{
    // Dotted IPv4 text, numbers in the old forms ("127.1", "0x7f.1", octal
    // "010.0.0.1"), which a resolver would also read, and IPv6 addresses go
    // to the receiver as they are: it takes the first and refuses the others,
    // naming the addresses it can take.
    in_addr numeric{};
    if (inet_pton(AF_INET, text.c_str(), &numeric) == 1 || inet_addr(text.c_str()) != INADDR_NONE ||
        text.find(':') != std::string::npos)
        return text;
#ifdef _WIN32
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        *error = "--ip " + text + ": names cannot be looked up here; give an IPv4 address";
        return std::nullopt;
    }
#endif
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int failed = getaddrinfo(text.c_str(), nullptr, &hints, &found);
    std::optional<std::string> address;
    if (failed == 0 && found) {
        char dotted[INET_ADDRSTRLEN] = "";
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        if (inet_ntop(AF_INET, &v4->sin_addr, dotted, sizeof dotted)) address = dotted;
    }
    if (found) freeaddrinfo(found);
#ifdef _WIN32
    WSACleanup();
#endif
    if (!address)
        *error = "--ip " + text + ": neither an IPv4 address nor a name of one (" +
                 (failed ? gai_strerror(failed) : "no IPv4 address") + ")";
    return address;
}

}  // namespace vantrel::app
