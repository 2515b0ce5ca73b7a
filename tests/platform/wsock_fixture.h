// What the sockets tests share: a start-up held for each case, sockets bound on
// 127.0.0.1, and a receive that waits a bounded while for a datagram in flight.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "test_ports.h"
#include "wsock.h"

namespace wsock_test {

using namespace wsock;

inline sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = wsock::inet_addr("127.0.0.1");
    address.sin_port = wsock::htons(static_cast<std::uint16_t>(port));
    return address;
}

inline int BindTo(SOCKET s, const sockaddr_in& address)
{
    return wsock::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// A UDP socket bound to 127.0.0.1:`port`, non-blocking.
inline SOCKET BoundSocket(int port)
{
    const SOCKET s = wsock::socket(AF_INET, SOCK_DGRAM, 0);
    EXPECT_NE(s, INVALID_SOCKET) << wsock::WSAGetLastError();
    EXPECT_EQ(BindTo(s, Loopback(port)), 0) << wsock::WSAGetLastError();
    u_long on = 1;
    EXPECT_EQ(wsock::ioctlsocket(s, FIONBIO, &on), 0) << wsock::WSAGetLastError();
    return s;
}

// recvfrom on a non-blocking socket, retried while it would block, a bounded
// number of times: loopback datagrams arrive at once on Linux, nearly so in Wine.
inline int Receive(SOCKET s, char* buffer, int length, sockaddr_in* from = nullptr)
{
    sockaddr_in sender{};
    for (int attempt = 0; attempt < 400; ++attempt) {
        int senderLength = sizeof sender;
        const int result =
            wsock::recvfrom(s, buffer, length, 0, reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (result != SOCKET_ERROR || wsock::WSAGetLastError() != WSAEWOULDBLOCK) {
            if (from != nullptr) *from = sender;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return SOCKET_ERROR;
}

// Each case holds one start-up, and gives it back (closing what it left open).
class Started : public testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(wsock::WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { EXPECT_EQ(wsock::WSACleanup(), 0); }
};

}  // namespace wsock_test
