// The test seam: each call it can fail fails once with the chosen code and is
// not made; every call is counted, Sleep with the milliseconds asked.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "native_udp.h"
#include "udp_peer.h"
#include "wsock_fixture.h"
#include "wsock_seam.h"
#include "test_ports.h"

namespace wsock_test {
namespace {

using vantrel::test::FreeUdpPort;
using wsock::seam::Call;

class WsockSeam : public Started {
protected:
    void SetUp() override
    {
        Started::SetUp();
        wsock::seam::Reset();
    }
};

int CodeOf(int result) { return result == SOCKET_ERROR ? wsock::WSAGetLastError() : 0; }

// A socket bound on its own port, with one datagram waiting.
struct Prepared {
    SOCKET s;
    int port;
};

struct FailCase {
    const char* name;
    Call call;
    int code;
    // Makes the call once on the prepared socket; gives its Winsock code, 0 on success.
    int (*make)(Prepared& p);
};

void PrintTo(const FailCase& c, std::ostream* out) { *out << c.name; }

class WsockSeamFailure : public WsockSeam, public testing::WithParamInterface<FailCase> {};

// Armed, the call fails with the code and does nothing (the real call that
// follows still finds all it needs); then it works again.
TEST_P(WsockSeamFailure, FailsOnceWithTheCodeAndMakesNoCall)
{
    const FailCase& c = GetParam();
    const int port = FreeUdpPort();
    Prepared p{BoundSocket(port), port};
    vantrel::test::UdpPeer peer;
    ASSERT_TRUE(peer.Send(static_cast<std::uint16_t>(p.port), "ping", 4));
    // The real WSACleanup below gives back one start-up of its own.
    WSADATA data;
    if (c.call == Call::WSACleanup) {
        ASSERT_EQ(wsock::WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    const int before = wsock::seam::Calls(c.call);

    ASSERT_TRUE(wsock::seam::FailNext(c.call, c.code));
    EXPECT_EQ(c.make(p), c.code);
    EXPECT_EQ(c.make(p), 0);
    EXPECT_EQ(wsock::seam::Calls(c.call), before + 2);

    // The real WSAStartup above took one start-up more.
    if (c.call == Call::WSAStartup) {
        EXPECT_EQ(wsock::WSACleanup(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Wsock, WsockSeamFailure,
    testing::Values(FailCase{"WSAStartup", Call::WSAStartup, WSASYSCALLFAILURE,
                             [](Prepared&) {
                                 WSADATA data;
                                 return wsock::WSAStartup(MAKEWORD(2, 2), &data);
                             }},
                    FailCase{"WSACleanup", Call::WSACleanup, WSAENETDOWN,
                             [](Prepared&) { return CodeOf(wsock::WSACleanup()); }},
                    FailCase{"socket", Call::socket, WSAEMFILE,
                             [](Prepared&) {
                                 const SOCKET s = wsock::socket(AF_INET, SOCK_DGRAM, 0);
                                 return s == INVALID_SOCKET ? wsock::WSAGetLastError() : 0;
                             }},
                    FailCase{"setsockopt", Call::setsockopt, WSAENOPROTOOPT,
                             [](Prepared& p) {
                                 const char on = 1;
                                 return CodeOf(wsock::setsockopt(p.s, SOL_SOCKET, SO_BROADCAST, &on, 1));
                             }},
                    FailCase{"bind", Call::bind, WSAEADDRINUSE,
                             [](Prepared& p) {
                                 // A bind that works on a fresh socket: the port after the prepared one.
                                 const SOCKET s = wsock::socket(AF_INET, SOCK_DGRAM, 0);
                                 const int code = CodeOf(BindTo(s, Loopback(p.port + 1)));
                                 wsock::closesocket(s);
                                 return code;
                             }},
                    FailCase{"ioctlsocket", Call::ioctlsocket, WSAENOBUFS,
                             [](Prepared& p) {
                                 u_long on = 1;
                                 return CodeOf(wsock::ioctlsocket(p.s, FIONBIO, &on));
                             }},
                    FailCase{"recvfrom", Call::recvfrom, WSAENETDOWN,
                             [](Prepared& p) {
                                 char buffer[8];
                                 const int result = Receive(p.s, buffer, sizeof buffer);
                                 return result == 4 ? 0 : CodeOf(result);
                             }},
                    FailCase{"closesocket", Call::closesocket, WSAEINTR,
                             [](Prepared& p) { return CodeOf(wsock::closesocket(p.s)); }}),
    [](const testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

TEST_F(WsockSeam, CountsEachCallOfASocketsLife)
{
    WSADATA data;
    ASSERT_EQ(wsock::WSAStartup(MAKEWORD(2, 2), &data), 0);
    const SOCKET s = BoundSocket(FreeUdpPort());
    const char on = 1;
    ASSERT_EQ(wsock::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, 1), 0);
    char buffer[8];
    for (int i = 0; i < 3; ++i) wsock::recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr);
    wsock::Sleep(300);
    wsock::Sleep(1);
    ASSERT_EQ(wsock::closesocket(s), 0);
    ASSERT_EQ(wsock::WSACleanup(), 0);
    // Text and byte order touch no socket and are not counted.
    wsock::htons(1);
    wsock::inet_addr("127.0.0.1");

    const struct {
        Call call;
        int count;
    } expected[] = {
        {Call::WSAStartup, 1},  {Call::socket, 1},      {Call::bind, 1},
        {Call::ioctlsocket, 1}, {Call::setsockopt, 1},  {Call::recvfrom, 3},
        {Call::Sleep, 2},       {Call::closesocket, 1}, {Call::WSACleanup, 1},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(static_cast<int>(e.call));
        EXPECT_EQ(wsock::seam::Calls(e.call), e.count);
    }
    EXPECT_EQ(wsock::seam::SleptMs(), 301);

    wsock::seam::Reset();
    for (const auto& e : expected) EXPECT_EQ(wsock::seam::Calls(e.call), 0);
    EXPECT_EQ(wsock::seam::SleptMs(), 0);
}

TEST_F(WsockSeam, FailedStartupHoldsNothing)
{
    ASSERT_TRUE(wsock::seam::FailNext(Call::WSAStartup, WSAVERNOTSUPPORTED));
    WSADATA data;
    EXPECT_EQ(wsock::WSAStartup(MAKEWORD(2, 2), &data), WSAVERNOTSUPPORTED);
    // Only the case's own start-up is held.
    EXPECT_EQ(wsock::WSACleanup(), 0);
    EXPECT_EQ(CodeOf(wsock::WSACleanup()), WSANOTINITIALISED);
    ASSERT_EQ(wsock::WSAStartup(MAKEWORD(2, 2), &data), 0);
}

TEST_F(WsockSeam, ResetDisarms)
{
    ASSERT_TRUE(wsock::seam::FailNext(Call::socket, WSAEMFILE));
    wsock::seam::Reset();
    EXPECT_NE(wsock::socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
}

TEST_F(WsockSeam, RefusesWhatItCannotArm)
{
    EXPECT_FALSE(wsock::seam::FailNext(Call::Sleep, WSAEINTR));
    EXPECT_FALSE(wsock::seam::FailNext(Call::socket, 0));
    EXPECT_FALSE(wsock::seam::FailNext(Call::socket, -10048));
    EXPECT_FALSE(wsock::seam::FailNext(static_cast<Call>(99), WSAEINTR));
    EXPECT_FALSE(wsock::seam::FailNext(static_cast<Call>(-1), WSAEINTR));
    EXPECT_EQ(wsock::seam::Calls(static_cast<Call>(99)), -1);
    EXPECT_EQ(wsock::seam::Calls(static_cast<Call>(-1)), -1);
    // Nothing was armed by the refusals.
    EXPECT_NE(wsock::socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
}

}  // namespace
}  // namespace wsock_test
