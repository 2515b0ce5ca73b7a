// The sockets face against real UDP sockets on 127.0.0.1. Under Wine the same
// cases meet Wine's Winsock, so they hold our own layer to what Winsock does.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "native_udp.h"
#include "udp_peer.h"
#include "wsock_fixture.h"
#include "test_ports.h"

namespace wsock_test {
namespace {

using vantrel::test::FreeUdpPort;

// One layout and one set of numbers in every build: Windows' own header checks
// these literals there.
static_assert(sizeof(in_addr) == 4);
static_assert(sizeof(sockaddr) == 16);
// Both address structs have the same size, so a sockaddr_in can be passed through a sockaddr
// pointer with its own sizeof as the length.
static_assert(sizeof(sockaddr_in) == 16);
static_assert(offsetof(sockaddr_in, sin_family) == 0);
static_assert(offsetof(sockaddr_in, sin_port) == 2);
static_assert(offsetof(sockaddr_in, sin_addr) == 4);
static_assert(offsetof(sockaddr_in, sin_zero) == 8);
// SOCKET is unsigned and as wide as a pointer, so a failed socket call has to be compared with
// INVALID_SOCKET; a test for a negative value would not catch it.
static_assert(std::is_unsigned_v<SOCKET> && sizeof(SOCKET) == sizeof(void*));
static_assert(INVALID_SOCKET == static_cast<SOCKET>(~SOCKET{0}));
static_assert(SOCKET_ERROR == -1);
static_assert(AF_INET == 2 && SOCK_DGRAM == 2);
static_assert(SOL_SOCKET == 0xffff && SO_BROADCAST == 0x0020);
// The top bit is set, so the value is negative where the constant has a signed 32-bit type. The
// cast makes the comparison hold for either signedness.
static_assert(static_cast<std::uint32_t>(FIONBIO) == 0x8004667Eu);
static_assert(INADDR_ANY == 0u && INADDR_NONE == 0xffffffffu);
// The first argument lands in the low byte, so version 1.2 is 0x0201 and not 0x0102.
static_assert(MAKEWORD(2, 2) == 0x0202 && MAKEWORD(1, 2) == 0x0201);
static_assert(WSAEINTR == 10004 && WSAEACCES == 10013 && WSAEFAULT == 10014);
static_assert(WSAEINVAL == 10022 && WSAEMFILE == 10024 && WSAEWOULDBLOCK == 10035);
static_assert(WSAENOTSOCK == 10038 && WSAEMSGSIZE == 10040 && WSAENOPROTOOPT == 10042);
static_assert(WSAEPROTONOSUPPORT == 10043 && WSAESOCKTNOSUPPORT == 10044);
static_assert(WSAEOPNOTSUPP == 10045 && WSAEAFNOSUPPORT == 10047);
static_assert(WSAEADDRINUSE == 10048 && WSAEADDRNOTAVAIL == 10049 && WSAENETDOWN == 10050);
static_assert(WSAECONNRESET == 10054 && WSAENOBUFS == 10055 && WSAETIMEDOUT == 10060);
static_assert(WSAVERNOTSUPPORTED == 10092 && WSANOTINITIALISED == 10093);

// The Winsock code of a call's result: 0 when it succeeded.
int CodeOf(int result) { return result == SOCKET_ERROR ? wsock::WSAGetLastError() : 0; }

// Gives the address in memory order, which is network order. The expected lists can then be
// written left to right like the dotted text, whatever the byte order of the host.
std::vector<unsigned char> BytesOf(std::uint32_t address)
{
    std::vector<unsigned char> bytes(4);
    std::memcpy(bytes.data(), &address, 4);
    return bytes;
}

// --- start-up -------------------------------------------------------------

TEST(WsockStartup, GrantsVersionsUpToTwoPointTwo)
{
    struct Case {
        const char* name;
        std::uint16_t asked;
        int result;
        std::uint16_t granted;
    };
    const Case cases[] = {
        {"2.2", MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
        {"1.1", MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
        {"3.3 gets 2.2", MAKEWORD(3, 3), 0, MAKEWORD(2, 2)},
        {"0.0", MAKEWORD(0, 0), WSAVERNOTSUPPORTED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WSADATA data;
        std::memset(&data, 0x5a, sizeof data);
        const int result = wsock::WSAStartup(c.asked, &data);
        EXPECT_EQ(result, c.result);
        if (result != 0) continue;
        if (c.result == 0) {
            EXPECT_EQ(data.wVersion, c.granted);
            EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
        }
        EXPECT_EQ(wsock::WSACleanup(), 0);
    }
    EXPECT_EQ(wsock::WSAStartup(MAKEWORD(2, 2), nullptr), WSAEFAULT);
    // None of the refused ones took a start-up.
    EXPECT_EQ(wsock::WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(wsock::WSAGetLastError(), WSANOTINITIALISED);
}

TEST(WsockStartup, IsCountedPerProcess)
{
    // This needs a process that holds no start-up, so the earlier cases must have given back all
    // of theirs.
    EXPECT_EQ(wsock::socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
    EXPECT_EQ(wsock::WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(CodeOf(wsock::WSACleanup()), WSANOTINITIALISED);

    WSADATA data;
    ASSERT_EQ(wsock::WSAStartup(MAKEWORD(2, 2), &data), 0);
    // The second start-up raises the count to two, so two cleanups succeed below and a third is
    // refused.
    ASSERT_EQ(wsock::WSAStartup(MAKEWORD(2, 2), &data), 0);
    const SOCKET s = wsock::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(wsock::WSACleanup(), 0);
    // One start-up is still held: the socket lives on.
    EXPECT_EQ(wsock::closesocket(s), 0);
    EXPECT_EQ(wsock::WSACleanup(), 0);
    EXPECT_EQ(CodeOf(wsock::WSACleanup()), WSANOTINITIALISED);
    // With the count back at zero, socket is refused just as it was before the first start-up.
    EXPECT_EQ(wsock::socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
    EXPECT_EQ(wsock::WSAGetLastError(), WSANOTINITIALISED);
}

TEST(WsockStartup, LastCleanupClosesTheSocketsLeftOpen)
{
    WSADATA data;
    ASSERT_EQ(wsock::WSAStartup(MAKEWORD(2, 2), &data), 0);
    const SOCKET s = wsock::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    ASSERT_EQ(wsock::WSACleanup(), 0);
    // The new start-up is needed for the check that follows: without one, closesocket would be
    // refused with WSANOTINITIALISED and would say nothing about the old handle.
    ASSERT_EQ(wsock::WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(CodeOf(wsock::closesocket(s)), WSAENOTSOCK);
    EXPECT_EQ(wsock::WSACleanup(), 0);
}

// --- address text and byte order ------------------------------------------

TEST(WsockText, InetAddrReadsDottedAddressesOnly)
{
    struct Case {
        const char* text;
        std::vector<unsigned char> bytes;  // empty: INADDR_NONE
    };
    // The last part fills all the bytes left over: in "1.2.3" the 3 is a 16-bit value and gives 0,
    // 3, and 16909060 is 0x01020304. A leading 0x means hex and a leading 0 octal, so 010 is 8 and
    // 09 is no number. A trailing space ends the text, while a leading one is refused. 256, 65536
    // and 4294967296 are each one too large for 8, 16 and 32 bits.
    const Case cases[] = {
        {"127.0.0.1", {127, 0, 0, 1}},
        {"10.20.30.40", {10, 20, 30, 40}},
        {"0.0.0.0", {0, 0, 0, 0}},
        {"255.255.255.254", {255, 255, 255, 254}},
        {"1.2.3", {1, 2, 0, 3}},
        {"1.2", {1, 0, 0, 2}},
        {"16909060", {1, 2, 3, 4}},
        {"0x7f.1", {127, 0, 0, 1}},
        {"010.1.1.1", {8, 1, 1, 1}},
        {"1.2.3.4 ", {1, 2, 3, 4}},
        {"localhost", {}},
        {"abc", {}},
        {"", {}},
        {" 1.2.3.4", {}},
        {"1.2.3.4x", {}},
        {"1.2.3.", {}},
        {"1..3.4", {}},
        {"1.2.3.256", {}},
        {"1.2.65536", {}},
        {"1.2.3.4.5", {}},
        {"09.1.1.1", {}},
        {"4294967296", {}},
    };
    for (const Case& c : cases) {
        // The quotes make the empty text and the leading and trailing spaces visible in a failure
        // message.
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const std::uint32_t address = wsock::inet_addr(c.text);
        if (c.bytes.empty()) {
            EXPECT_EQ(address, INADDR_NONE);
        } else {
            EXPECT_EQ(BytesOf(address), c.bytes);
        }
    }
    // The broadcast address reads as what stands for "no address".
    EXPECT_EQ(wsock::inet_addr("255.255.255.255"), INADDR_NONE);
}

TEST(WsockText, InetNtoaWritesDottedDecimal)
{
    for (const char* text : {"127.0.0.1", "10.20.30.40", "0.0.0.0", "255.255.255.255", "1.22.133.4"}) {
        in_addr address;
        address.s_addr = wsock::inet_addr(text);
        // The text is compared before the next call, since inet_ntoa may reuse the buffer it
        // returns.
        EXPECT_STREQ(wsock::inet_ntoa(address), text);
    }
}

// Every octet value, in every place, against the C library's formatting.
TEST(WsockText, InetNtoaWritesEveryOctetValue)
{
    for (int value = 0; value < 256; ++value) {
        for (int place = 0; place < 4; ++place) {
            // The neighbours have one, two and three digits, so a wrong width or a misplaced dot
            // beside the tested octet shows up.
            unsigned char bytes[4] = {9, 99, 199, 0};
            bytes[place] = static_cast<unsigned char>(value);
            in_addr address;
            std::memcpy(&address.s_addr, bytes, sizeof bytes);
            char expected[16];
            std::snprintf(expected, sizeof expected, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
            ASSERT_STREQ(wsock::inet_ntoa(address), expected) << "octet " << value << " in place " << place;
        }
    }
}

TEST(WsockText, PortsTravelBigEndian)
{
    // The two bytes are checked in memory, since a round trip alone would also pass if neither
    // function swapped anything.
    const std::uint16_t network = wsock::htons(0x1234);
    unsigned char bytes[2];
    std::memcpy(bytes, &network, 2);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    // 0 and 65535 are the ends of the port range.
    for (std::uint16_t port : {0, 1, 5000, 4464, 65535}) {
        EXPECT_EQ(wsock::ntohs(wsock::htons(port)), port);
    }
}

// --- receiving ------------------------------------------------------------

using WsockSocket = Started;

TEST_F(WsockSocket, ReceivesOneDatagramAndItsSender)
{
    const int port = FreeUdpPort();
    const SOCKET s = BoundSocket(port);
    vantrel::test::UdpPeer peer;
    ASSERT_TRUE(peer.Send(port, "hello", 5));

    char buffer[16];
    // The pattern shows below that the byte after the five received is left alone: the datagram
    // gets no terminator, so the caller has to go by the returned length.
    std::memset(buffer, 0x5a, sizeof buffer);
    sockaddr_in from{};
    ASSERT_EQ(Receive(s, buffer, sizeof buffer, &from), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(buffer[5], 0x5a);
    EXPECT_EQ(from.sin_family, AF_INET);
    EXPECT_STREQ(wsock::inet_ntoa(from.sin_addr), "127.0.0.1");
    // The sender's port arrives in network order and has to be converted before it is compared.
    EXPECT_EQ(wsock::ntohs(from.sin_port), peer.Port());
}

TEST_F(WsockSocket, WouldBlockWhenNothingWaits)
{
    const SOCKET s = BoundSocket(FreeUdpPort());
    char buffer[16];
    // Calls recvfrom directly, because Receive would retry this very error 400 times with 5 ms
    // pauses, about two seconds. Null sender pointers are accepted.
    EXPECT_EQ(wsock::recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(wsock::WSAGetLastError(), WSAEWOULDBLOCK);
}

// One datagram size against one buffer size, with the value recvfrom must return for the pair.
struct SizeCase {
    const char* name;
    int datagram;
    int buffer;
    int result;  // SOCKET_ERROR: WSAEMSGSIZE
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class WsockDatagramSizes : public Started, public testing::WithParamInterface<SizeCase> {};

// Whatever its size, each datagram is taken whole or consumed with WSAEMSGSIZE,
// nothing is written past the buffer, and the next datagram comes next.
TEST_P(WsockDatagramSizes, TakenWholeOrConsumedAsTooLong)
{
    const SizeCase& c = GetParam();
    const int port = FreeUdpPort();
    const SOCKET s = BoundSocket(port);
    vantrel::test::UdpPeer peer;
    std::string sent(static_cast<std::size_t>(c.datagram), '\0');
    // Repeating letters make shifted or missing bytes visible, which a constant fill would hide.
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(peer.Send(port, sent.data(), c.datagram));
    // The second datagram is queued before the first is read, so a leftover tail of the first
    // would turn up in its place.
    ASSERT_TRUE(peer.Send(port, "next", 4));

    constexpr int kGuard = 16;
    // The guard lies behind the length told to recvfrom. The payload has lower-case letters only,
    // so any byte written there differs from '#'.
    std::vector<char> buffer(static_cast<std::size_t>(c.buffer + kGuard), '#');
    sockaddr_in from{};
    ASSERT_EQ(Receive(s, buffer.data(), c.buffer, &from), c.result);
    // A datagram that is too long still fills the buffer with its start: 9 bytes into 8 leave
    // "abcdefgh" and an error. One that fits fills just the returned count.
    const int filled = c.result == SOCKET_ERROR ? c.buffer : c.result;
    if (c.result == SOCKET_ERROR) {
        // The code is read straight after the receive, before another socket call can replace it.
        EXPECT_EQ(wsock::WSAGetLastError(), WSAEMSGSIZE);
    }
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(filled)),
              sent.substr(0, static_cast<std::size_t>(filled)));
    EXPECT_EQ(std::string(buffer.data() + c.buffer, kGuard), std::string(kGuard, '#'));
    // The sender is filled in even when the datagram was cut short.
    EXPECT_EQ(wsock::ntohs(from.sin_port), peer.Port());

    char next[8];
    // Had the first datagram left its tail queued, this would return that tail instead of four
    // bytes.
    ASSERT_EQ(Receive(s, next, sizeof next), 4);
    EXPECT_EQ(std::string(next, 4), "next");
}

// An empty datagram succeeds with 0, which for UDP does not mean a closed connection. A buffer of
// length 0 still consumes the one-byte datagram. 65507 is the largest UDP payload over IPv4: 65535
// less 20 bytes of IP header and 8 of UDP header.
INSTANTIATE_TEST_SUITE_P(
    Wsock, WsockDatagramSizes,
    testing::Values(SizeCase{"ExactFit", 8, 8, 8}, SizeCase{"OneByteOver", 9, 8, SOCKET_ERROR},
                    SizeCase{"Empty", 0, 8, 0}, SizeCase{"NoRoomAtAll", 1, 0, SOCKET_ERROR},
                    SizeCase{"FullReceiveBuffer", 1518, 1518, 1518},
                    SizeCase{"OneOverReceiveBuffer", 1519, 1518, SOCKET_ERROR},
                    SizeCase{"LargestDatagram", 65507, 1518, SOCKET_ERROR}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST_F(WsockSocket, BlockingModeFollowsFionbio)
{
    const int port = FreeUdpPort();
    // Made by hand, as BoundSocket would already have switched the socket to non-blocking.
    const SOCKET s = wsock::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_EQ(BindTo(s, Loopback(port)), 0);
    // A socket left blocking by a fault times out (WSAETIMEDOUT) instead of hanging.
    native::LimitBlocking(s, 2000);

    u_long on = 1;
    ASSERT_EQ(wsock::ioctlsocket(s, FIONBIO, &on), 0);
    // Where the system cannot tell the mode, the check is left out and the receive below has to
    // show it.
    if (auto nonblocking = native::Nonblocking(s)) {
        EXPECT_TRUE(*nonblocking);
    }
    char buffer[8];
    // With nothing sent yet, a blocking socket would wait out the 2000 ms limit and give another
    // code.
    EXPECT_EQ(CodeOf(wsock::recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr)), WSAEWOULDBLOCK);

    u_long off = 0;
    // A zero argument must switch blocking back on, so the flag's value counts and not just the
    // command.
    ASSERT_EQ(wsock::ioctlsocket(s, FIONBIO, &off), 0);
    if (auto nonblocking = native::Nonblocking(s)) {
        EXPECT_FALSE(*nonblocking);
    }
    vantrel::test::UdpPeer peer;
    ASSERT_TRUE(peer.Send(port, "wait", 4));
    // A single recvfrom without retries is enough, because the blocking socket waits for the
    // datagram.
    EXPECT_EQ(wsock::recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr), 4);
}

// --- binding --------------------------------------------------------------

TEST_F(WsockSocket, SecondBindOfAPortFindsItInUse)
{
    const int port = FreeUdpPort();
    // The handle is dropped on purpose: the socket stays open and keeps the port until the cleanup
    // in TearDown closes it.
    BoundSocket(port);
    const SOCKET second = wsock::socket(AF_INET, SOCK_DGRAM, 0);
    EXPECT_EQ(CodeOf(BindTo(second, Loopback(port))), WSAEADDRINUSE);
}

// One way for a bind to be refused, with its Winsock code and whether the socket can still be
// bound afterwards.
struct BindCase {
    const char* name;
    // Makes the bind under test on a fresh socket; returns its result.
    int (*attempt)(SOCKET s, int port);
    int code;
    bool bindableAfter;                    // the refused bind took nothing: a good one still works
    bool needsBroadcastInterface = false;  // skipped on a machine without one
};

void PrintTo(const BindCase& c, std::ostream* out) { *out << c.name; }

class WsockBindRefusals : public Started, public testing::WithParamInterface<BindCase> {};

TEST_P(WsockBindRefusals, FailWithWinsocksCode)
{
    const BindCase& c = GetParam();
    // The skip has to come before the attempt, because the InterfaceBroadcast case dereferences
    // this optional.
    if (c.needsBroadcastInterface && !native::InterfaceBroadcast()) {
        GTEST_SKIP() << "no interface with a broadcast address";
    }
    const int port = FreeUdpPort();
    const SOCKET s = wsock::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(CodeOf(c.attempt(s, port)), c.code);
    if (c.bindableAfter) {
        // Uses the same socket and port as the refused attempt, so a half-made bind would show as
        // WSAEINVAL or WSAEADDRINUSE.
        EXPECT_EQ(CodeOf(BindTo(s, Loopback(port))), 0);
    }
}

// Takes the address in network byte order, as inet_addr and InterfaceBroadcast give it, and keeps
// the family and port that Loopback set.
sockaddr_in At(std::uint32_t address, int port)
{
    sockaddr_in name = Loopback(port);
    name.sin_addr.s_addr = address;
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Wsock, WsockBindRefusals,
    testing::Values(
        BindCase{"NoAddress", [](SOCKET s, int port) { return BindTo(s, At(INADDR_NONE, port)); },
                 WSAEADDRNOTAVAIL, true},
        BindCase{"Letters",
                 [](SOCKET s, int port) { return BindTo(s, At(wsock::inet_addr("localhost"), port)); },
                 WSAEADDRNOTAVAIL, true},
        BindCase{"AnotherMachine",
                 [](SOCKET s, int port) { return BindTo(s, At(wsock::inet_addr("192.0.2.1"), port)); },
                 WSAEADDRNOTAVAIL, true},
        BindCase{"Multicast",
                 [](SOCKET s, int port) { return BindTo(s, At(wsock::inet_addr("224.0.0.1"), port)); },
                 WSAEADDRNOTAVAIL, true},
        BindCase{"LastMulticast",
                 [](SOCKET s, int port) { return BindTo(s, At(wsock::inet_addr("239.255.255.255"), port)); },
                 WSAEADDRNOTAVAIL, true},
        BindCase{"LoopbackBroadcast",
                 [](SOCKET s, int port) { return BindTo(s, At(wsock::inet_addr("127.255.255.255"), port)); },
                 WSAEADDRNOTAVAIL, true},
        BindCase{"InterfaceBroadcast",
                 [](SOCKET s, int port) { return BindTo(s, At(*native::InterfaceBroadcast(), port)); },
                 WSAEADDRNOTAVAIL, true, true},
        BindCase{"ShortAddress",
                 [](SOCKET s, int port) {
                     const sockaddr_in name = Loopback(port);
                     // Eight bytes cover the family, port and address but not sin_zero, so the
                     // length is short of the 16 required although all the useful fields are
                     // present.
                     return wsock::bind(s, reinterpret_cast<const sockaddr*>(&name), 8);
                 },
                 WSAEFAULT, true},
        BindCase{"OtherFamily",
                 [](SOCKET s, int port) {
                     sockaddr_in name = Loopback(port);
                     // Everything but the family is a good loopback address, so the refusal can be
                     // blamed on the family alone.
                     name.sin_family = 23;
                     return BindTo(s, name);
                 },
                 WSAEFAULT, true},
        BindCase{"AlreadyBound",
                 [](SOCKET s, int port) {
                     BindTo(s, Loopback(port));
                     // The socket already has its address, so the code is WSAEINVAL and not the
                     // WSAEADDRINUSE that a second socket gets. The first bind keeps the port,
                     // which is why no later bind is expected to work.
                     return BindTo(s, Loopback(port));
                 },
                 WSAEINVAL, false}),
    [](const testing::TestParamInfo<BindCase>& info) { return std::string(info.param.name); });

// --- options and arguments ------------------------------------------------

TEST_F(WsockSocket, BroadcastTakesABoolOfOneOrFourBytes)
{
    struct Case {
        const char* name;
        std::vector<char> value;
        bool on;
    };
    const Case cases[] = {
        {"one byte 1", {1}, true},
        {"four bytes 1", {1, 0, 0, 0}, true},
        {"one byte 0", {0}, false},
        {"four bytes 0", {0, 0, 0, 0}, false},
        // A BOOL is true when any of its bytes is not 0, not only its low one.
        {"four bytes 256", {0, 1, 0, 0}, true},
        {"four bytes 1 << 24", {0, 0, 0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SOCKET s = wsock::socket(AF_INET, SOCK_DGRAM, 0);
        const char on = 1;
        if (!c.on) {
            EXPECT_EQ(wsock::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, 1), 0);
        }
        EXPECT_EQ(CodeOf(wsock::setsockopt(s, SOL_SOCKET, SO_BROADCAST, c.value.data(),
                                           static_cast<int>(c.value.size()))),
                  0);
        EXPECT_EQ(native::BroadcastOn(s), c.on);
        EXPECT_EQ(wsock::closesocket(s), 0);
    }
}

TEST_F(WsockSocket, ADatagramSocketTakesNoProtocolOrUdpsNumber)
{
    for (int protocol : {0, static_cast<int>(IPPROTO_UDP)}) {
        SCOPED_TRACE(protocol);
        const SOCKET s = wsock::socket(AF_INET, SOCK_DGRAM, protocol);
        EXPECT_NE(s, INVALID_SOCKET);
        if (s != INVALID_SOCKET) {
            EXPECT_EQ(wsock::closesocket(s), 0);
        }
    }
}

// A call that must fail. It returns the raw result, not the code, because the loops check
// SOCKET_ERROR and the last error separately.
struct ArgumentCase {
    const char* name;
    int (*call)(SOCKET s);
    int code;
};

// Turns the result of socket into an int like the other calls give. On failure it makes no further
// call, so the last error stays readable; a socket that was created after all is closed, and the 0
// then fails the expectation.
int socketResult(SOCKET s) { return s == INVALID_SOCKET ? SOCKET_ERROR : wsock::closesocket(s); }

TEST_F(WsockSocket, RefusesArgumentsWithWinsocksCodes)
{
    const ArgumentCase cases[] = {
        {"socket of another type", [](SOCKET) { return socketResult(wsock::socket(AF_INET, 7, 0)); },
         WSAESOCKTNOSUPPORT},
        {"socket of another protocol",
         [](SOCKET) { return socketResult(wsock::socket(AF_INET, SOCK_DGRAM, 6)); }, WSAEPROTONOSUPPORT},
        {"unknown option",
         [](SOCKET s) {
             // The value and its length are the ones that work for SO_BROADCAST, so the unknown
             // option is the one thing wrong.
             const char on = 1;
             return wsock::setsockopt(s, SOL_SOCKET, 0x7777, &on, 1);
         },
         WSAENOPROTOOPT},
        {"unknown option level",
         [](SOCKET s) {
             const char on = 1;
             return wsock::setsockopt(s, 1234, SO_BROADCAST, &on, 1);
         },
         WSAEINVAL},
        {"unknown ioctl command",
         [](SOCKET s) {
             // The argument is valid, so the refusal is about the command.
             u_long on = 1;
             return wsock::ioctlsocket(s, 0x1234, &on);
         },
         WSAEOPNOTSUPP},
        {"FIONBIO without argument", [](SOCKET s) { return wsock::ioctlsocket(s, FIONBIO, nullptr); },
         WSAEFAULT},
        {"negative receive length",
         [](SOCKET s) {
             char buffer[8];
             return wsock::recvfrom(s, buffer, -1, 0, nullptr, nullptr);
         },
         WSAEFAULT},
    };
    // One open, unbound socket serves all the cases, so a bad socket cannot be the reason for a
    // refusal.
    const SOCKET s = wsock::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(s), SOCKET_ERROR);
        EXPECT_EQ(wsock::WSAGetLastError(), c.code);
    }
}

// Every call on a closed socket, or on no socket at all, is refused as no socket.
TEST_F(WsockSocket, ClosedOrInvalidSocketIsNoSocket)
{
    const ArgumentCase cases[] = {
        {"closesocket", [](SOCKET s) { return wsock::closesocket(s); }, WSAENOTSOCK},
        {"bind", [](SOCKET s) { return BindTo(s, Loopback(FreeUdpPort())); }, WSAENOTSOCK},
        {"setsockopt",
         [](SOCKET s) {
             const char on = 1;
             return wsock::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, 1);
         },
         WSAENOTSOCK},
        {"ioctlsocket",
         [](SOCKET s) {
             u_long on = 1;
             return wsock::ioctlsocket(s, FIONBIO, &on);
         },
         WSAENOTSOCK},
        {"recvfrom",
         [](SOCKET s) {
             char buffer[8];
             return wsock::recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr);
         },
         WSAENOTSOCK},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a socket of its own that was valid a moment ago, which tests a stale
        // handle as well as the constant used below.
        const SOCKET s = wsock::socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_EQ(wsock::closesocket(s), 0);
        EXPECT_EQ(c.call(s), SOCKET_ERROR);
        EXPECT_EQ(wsock::WSAGetLastError(), c.code);
        EXPECT_EQ(c.call(INVALID_SOCKET), SOCKET_ERROR);
        EXPECT_EQ(wsock::WSAGetLastError(), c.code);
    }
}

// Each thread fails a call of its own in turn, then reads its error. Between its
// failing call and the read a thread makes nothing but atomic loads: on Windows
// any system call may overwrite the thread's last error.
TEST_F(WsockSocket, LastErrorIsPerThread)
{
    // Bound and non-blocking with nothing sent to it, so the receive below fails at once with
    // WSAEWOULDBLOCK.
    const SOCKET s = BoundSocket(FreeUdpPort());
    // The two flags force the order: main fails, the other thread fails and reads its code, then
    // main reads. If the error were shared, main would see the other thread's WSAENOTSOCK.
    std::atomic<bool> mainFailed{false};
    std::atomic<bool> otherFailed{false};
    // Bounds both waits, so a flag that is not set in time fails the test instead of hanging it.
    // The count still fits a 32-bit long, which is what Windows has.
    constexpr long kSpins = 2'000'000'000;
    // Needs no atomic: the other thread writes it and main reads it after the join.
    int otherError = 0;
    std::thread other([&] {
        for (long i = 0; i < kSpins && !mainFailed.load(); ++i) {
        }
        wsock::closesocket(INVALID_SOCKET);
        otherError = wsock::WSAGetLastError();
        otherFailed = true;
    });

    char buffer[8];
    // The result is kept and checked later, since an assertion here could disturb the last error
    // before it is read.
    const int result = wsock::recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr);
    mainFailed = true;
    for (long i = 0; i < kSpins && !otherFailed.load(); ++i) {
    }
    const int mainError = wsock::WSAGetLastError();
    // The join comes before the assertions, because a failed ASSERT returns at once and destroying
    // a thread that is still joinable ends the program.
    other.join();

    ASSERT_EQ(result, SOCKET_ERROR);
    // Shows that the wait ended because the other thread had failed its call, not because the
    // spins ran out; otherwise the codes would prove nothing.
    ASSERT_TRUE(otherFailed.load());
    EXPECT_EQ(mainError, WSAEWOULDBLOCK);
    EXPECT_EQ(otherError, WSAENOTSOCK);
}

}  // namespace
}  // namespace wsock_test
