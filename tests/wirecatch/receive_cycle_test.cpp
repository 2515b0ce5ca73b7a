// The receive cycle of the shipped Wirecatch on real datagrams: set-up lines,
// one datagram per evaluation and in order, the cycle guard, the port read,
// failures that are the network's, and whatever bytes arrive.
#include "datagrams.h"
#include "log_capture.h"
#include "module_loader.h"
#include "test_ports.h"
#include "udp_peer.h"
#include "wirecatch_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__)
#include "open_descriptors.h"
#endif

namespace vantrel::test {
namespace {

using Lines = std::vector<std::string>;

// The four lines of a set-up that succeeds, in order. `port` is the converted number: a port value
// of 65536 is logged as 0.
Lines SetUpLines(const std::string& ip, int port)
{
    return {"message IP = " + ip, "message Wirecatch: Port = " + std::to_string(port),
            "message set SO_BROADCAST OK", "message Wirecatch: socketsetup OK."};
}

// The first evaluation sets the socket up and logs it; the five after it find no datagram. The
// marks show that an idle evaluation leaves the last text and sender alone instead of emptying
// them.
TEST(WirecatchReceive, WithoutSenderEveryEvaluationGivesZeroAndWritesNothing)
{
    const int port = FreeUdpPort();
    WirecatchRig rig(DefaultPluginDir(), {.port = static_cast<float>(port)});
    ASSERT_NE(rig.receiver, nullptr);
    LogCapture log;
    EXPECT_EQ(rig.Evaluate(), 0.0f);
    EXPECT_EQ(log.Texts(), SetUpLines("127.0.0.1", port));
    log.Clear();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.Evaluate(), 0.0f);
    EXPECT_EQ(log.Texts(), Lines{});
    EXPECT_EQ(WirecatchRig::TextOf(rig.text), WirecatchRig::kUntouchedText);
    EXPECT_EQ(WirecatchRig::TextOf(rig.senderIp), WirecatchRig::kUntouchedText);
    EXPECT_EQ(rig.senderPort->GetFloat(), WirecatchRig::kUntouchedValue);
}

// Each datagram names its own sender, back and forth between two addresses
// of the loopback net and two ports of one address. Under Wine a datagram
// sent from 127.0.0.2 arrives named 127.0.0.1, so there the second address
// is left out and only the ports change.
TEST(WirecatchReceive, EachDatagramNamesItsOwnSender)
{
#if defined(_WIN32)
    const char* secondIp = "127.0.0.1";
#else
    const char* secondIp = "127.0.0.2";
#endif
    const int port = FreeUdpPort();
    WirecatchRig rig(DefaultPluginDir(), {.port = static_cast<float>(port)});
    ASSERT_EQ(rig.Evaluate(), 0.0f);
    // Port 0 lets the system pick. All three peers stay open together, so `first` and `third`, on
    // the same address, must have different ports.
    UdpPeer first(0, "127.0.0.1");
    UdpPeer second(0, secondIp);
    UdpPeer third(0, "127.0.0.1");
    // The order has one sender twice in a row, changes of address and changes of port alone, and
    // returns to senders seen before.
    const std::pair<UdpPeer*, const char*> sends[] = {{&first, "127.0.0.1"}, {&second, secondIp},
                                                      {&second, secondIp},   {&third, "127.0.0.1"},
                                                      {&second, secondIp},   {&first, "127.0.0.1"}};
    for (const auto& [peer, ip] : sends) {
        // Needed most where `second` sends twice in a row: the name left from its first datagram
        // would otherwise pass for the second.
        rig.MarkOutputs();
        ASSERT_TRUE(peer->Send(port, "from"));
        EXPECT_EQ(rig.ReceiveNext(), 4.0f);
        EXPECT_EQ(WirecatchRig::TextOf(rig.senderIp), ip);
        EXPECT_EQ(rig.senderPort->GetFloat(), static_cast<float>(peer->Port()));
    }
}

// The three lengths differ, so the results 3, 5 and 7 already tell which datagram came out. The
// closing 0 shows that the queue is empty and none was delivered twice.
TEST(WirecatchReceive, DatagramsSentBetweenTwoCyclesComeOutOnePerEvaluationInOrder)
{
    const int port = FreeUdpPort();
    WirecatchRig rig(DefaultPluginDir(), {.port = static_cast<float>(port)});
    ASSERT_EQ(rig.Evaluate(), 0.0f);
    UdpPeer sender;
    ASSERT_TRUE(sender.Send(port, "one"));
    ASSERT_TRUE(sender.Send(port, "three"));
    ASSERT_TRUE(sender.Send(port, "fifteen"));
    EXPECT_EQ(rig.ReceiveNext(), 3.0f);
    EXPECT_EQ(WirecatchRig::TextOf(rig.text), "one");
    EXPECT_EQ(rig.ReceiveNext(), 5.0f);
    EXPECT_EQ(WirecatchRig::TextOf(rig.text), "three");
    EXPECT_EQ(rig.ReceiveNext(), 7.0f);
    EXPECT_EQ(WirecatchRig::TextOf(rig.text), "fifteen");
    EXPECT_EQ(rig.Evaluate(), 0.0f);
    EXPECT_EQ(WirecatchRig::TextOf(rig.text), "fifteen");  // kept while nothing arrives
}

// GetFloat on the receiver asks again within the same cycle, while ReceiveNext moves on to a new
// one. The lengths 5 and 7 tell the kept result from a fresh receive.
TEST(WirecatchReceive, SecondEvaluationInOneCycleReturnsTheFirstResultAndDoesNotReceive)
{
    const int port = FreeUdpPort();
    WirecatchRig rig(DefaultPluginDir(), {.port = static_cast<float>(port)});
    ASSERT_EQ(rig.Evaluate(), 0.0f);
    UdpPeer sender;
    ASSERT_TRUE(sender.Send(port, "first"));
    ASSERT_EQ(rig.ReceiveNext(), 5.0f);
    ASSERT_TRUE(sender.Send(port, "second!"));
    // Asked again within the cycle that took "first", it leaves "second!" queued.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.receiver->GetFloat(), 5.0f);
    EXPECT_EQ(WirecatchRig::TextOf(rig.text), "first");
    EXPECT_EQ(rig.ReceiveNext(), 7.0f);
    EXPECT_EQ(WirecatchRig::TextOf(rig.text), "second!");
}

// The limit is 1518 bytes, and 1519 is the first size past it. The failed evaluation uses up its
// datagram but writes neither text nor sender.
TEST(WirecatchReceive, OversizedDatagramFailsThatEvaluationOnlyAndTheNextOneArrives)
{
    const int port = FreeUdpPort();
    WirecatchRig rig(DefaultPluginDir(), {.port = static_cast<float>(port)});
    ASSERT_EQ(rig.Evaluate(), 0.0f);
    UdpPeer sender;
    LogCapture log;
    for (std::size_t size : {std::size_t{1519}, std::size_t{2000}, std::size_t{8000}}) {
        SCOPED_TRACE(size);
        rig.MarkOutputs();
        log.Clear();
        ASSERT_TRUE(sender.Send(port, std::string(size, 'o')));
        // Queued before the oversized one is read, so its arrival shows that the failure discards
        // one datagram and not the queue.
        ASSERT_TRUE(sender.Send(port, "after"));
        EXPECT_EQ(rig.ReceiveNext(), -10040.0f);
        EXPECT_EQ(log.Texts(), Lines{"message Wirecatch: recvfrom failed: -10040"});
        EXPECT_EQ(WirecatchRig::TextOf(rig.text), WirecatchRig::kUntouchedText);
        EXPECT_EQ(WirecatchRig::TextOf(rig.senderIp), WirecatchRig::kUntouchedText);
        EXPECT_EQ(rig.senderPort->GetFloat(), WirecatchRig::kUntouchedValue);
        // From here the log must stay empty through both a good datagram and an idle evaluation,
        // so the failure is reported once.
        log.Clear();
        EXPECT_EQ(rig.ReceiveNext(), 5.0f);
        EXPECT_EQ(WirecatchRig::TextOf(rig.text), "after");
        EXPECT_EQ(rig.senderPort->GetFloat(), static_cast<float>(sender.Port()));
        EXPECT_EQ(rig.Evaluate(), 0.0f);
        EXPECT_EQ(log.Texts(), Lines{});
    }
}

// The name is not looked up: even "localhost" fails, and only at the bind, after the other set-up
// lines are written. The code is the negated Winsock number on every platform.
TEST(WirecatchReceive, LettersAsTheAddressFailWithAddressNotAvailable)
{
    const int port = FreeUdpPort();
    WirecatchRig rig(DefaultPluginDir(), {.ip = "localhost", .port = static_cast<float>(port)});
    LogCapture log;
    EXPECT_EQ(rig.Evaluate(), -10049.0f);
    EXPECT_EQ(log.Texts(),
              (Lines{"message IP = localhost", "message Wirecatch: Port = " + std::to_string(port),
                     "message set SO_BROADCAST OK", "message Wirecatch: bind failed: -10049"}));
    ExpectStaysFailed(rig, port, -10049.0f);
}

// Port values that convert to 0 bind a port the system picks; the fixed
// ports 5000 and 4464 are tested under their resource lock.
TEST(WirecatchReceive, PortValuesAreTruncatedToSixteenBits)
{
    const float inf = std::numeric_limits<float>::infinity();
    const int inRange = FreeUdpPort();
    struct PortCase {
        float value;
        int port;
    };
    // The fraction is dropped, not rounded, and the low 16 bits are kept: with 40000 as the free
    // port, 40000.9 gives 40000 and 105536 gives 40000 again. The values that no 32-bit int can
    // hold are expected to give 0.
    const PortCase cases[] = {
        {static_cast<float>(inRange) + 0.9f, inRange},
        {65536.0f, 0},
        {-0.5f, 0},
        {std::nanf(""), 0},
        {inf, 0},
        {-inf, 0},
        {3e9f, 0},
        {-2147483648.0f, 0},
        {static_cast<float>(65536 + inRange), inRange},
    };
    for (const PortCase& row : cases) {
        SCOPED_TRACE(row.value);
        // A new rig for each row, because the port is read only at set-up. It is destroyed at the
        // end of the pass, which frees `inRange` for the last row to bind again.
        WirecatchRig rig(DefaultPluginDir(), {.port = row.value});
        LogCapture log;
        EXPECT_EQ(rig.Evaluate(), 0.0f);
        EXPECT_EQ(log.Texts(), SetUpLines("127.0.0.1", row.port));
        // With port 0 the log says 0 and not the port the system picked, so there is no known port
        // to send to.
        if (row.port != 0) {
            UdpPeer sender;
            ASSERT_TRUE(sender.Send(row.port, "bound"));
            EXPECT_EQ(rig.ReceiveNext(), 5.0f);
        }
    }
}

// Both new values would show if they were read: the port is another free one, and "localhost"
// makes a set-up fail.
TEST(WirecatchReceive, PortChangedAfterTheFirstEvaluationChangesNothing)
{
    const int port = FreeUdpPort();
    WirecatchRig rig(DefaultPluginDir(), {.port = static_cast<float>(port)});
    ASSERT_EQ(rig.Evaluate(), 0.0f);
    // The casts are unchecked, so each name must belong to a channel of exactly that type.
    static_cast<Quen_FloatChannel*>(rig.tree.Find("port"))->SetFloat(static_cast<float>(FreeUdpPort()));
    static_cast<Tarv_TextChannel*>(rig.tree.Find("ip"))->SetText("localhost");
    // Starts after the set-up, so a second set-up would show up as lines.
    LogCapture log;
    UdpPeer sender;
    ASSERT_TRUE(sender.Send(port, "still here"));
    EXPECT_EQ(rig.ReceiveNext(), 10.0f);
    EXPECT_EQ(log.Texts(), Lines{});
}

// Whatever arrives gives its mode's output or its result code, and the
// receiver keeps receiving.
TEST(WirecatchReceive, RandomDatagramsOfAnyLengthInEveryMode)
{
    const int port = FreeUdpPort();
    WirecatchRig rig(DefaultPluginDir(), {.port = static_cast<float>(port)});
    ASSERT_EQ(rig.Evaluate(), 0.0f);
    UdpPeer sender;
    LogCapture log;  // keeps the hexdump lines off the console
    // The fixed seed repeats the same datagrams on each run with one standard library; another
    // library may draw different numbers from the distributions.
    std::mt19937 random(20261222u);
    // Reaches past 1518, so that about a quarter of the datagrams are too long.
    std::uniform_int_distribution<int> length(0, 2000);
    std::uniform_int_distribution<int> byte(0, 255);
    // Indexed by mode: the exact length the mode accepts, or 0 where any length will do. Mode 6 is
    // out of range and still returns the length.
    const int sizes[] = {0, 4, 12, 64, 0, 0, 0};

    for (int mode = 0; mode <= 6; ++mode) {
        rig.SetMode(static_cast<float>(mode));
        for (int i = 0; i < 50; ++i) {
            std::string datagram(static_cast<std::size_t>(length(random)), '\0');
            for (char& c : datagram) c = static_cast<char>(byte(random));
            const int n = static_cast<int>(datagram.size());
            SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(n) + " bytes");
            ASSERT_TRUE(sender.Send(port, datagram));
            float expected = static_cast<float>(n);
            // The length limit comes before the mode's own size: 1600 bytes in mode 1 give -10040,
            // not 0.
            if (n > 1518)
                expected = -10040.0f;
            else if (sizes[mode] != 0 && n != sizes[mode])
                expected = 0.0f;
            // Stops the test at the first mismatch, since one datagram left in the queue would
            // shift all later results.
            ASSERT_EQ(rig.ReceiveNext(), expected);
            if (n > 1518) continue;
            if (mode == 0) {
                // c_str() ends the expected text at the first zero byte, as mode 0 does, and
                // substr applies the cut at 1517.
                EXPECT_EQ(WirecatchRig::TextOf(rig.text), std::string(datagram.c_str()).substr(0, 1517));
            } else if (mode == 4) {
                EXPECT_EQ(rig.BufferBytes(), datagram);
            } else if (mode == 5 && n < 500) {
                // From 500 bytes on, the text is the abort notice instead of the digits.
                EXPECT_EQ(WirecatchRig::TextOf(rig.text), Hex(datagram));
            }
        }
    }
    rig.SetMode(0);
    ASSERT_TRUE(sender.Send(port, "still receiving"));
    EXPECT_EQ(rig.ReceiveNext(), 15.0f);
    EXPECT_EQ(WirecatchRig::TextOf(rig.text), "still receiving");
}

#if defined(__linux__)
// All the `ready` instances bind the same port in turn, so each set-up also depends on the one
// before having closed its socket.
TEST(WirecatchReceive, ManyInstancesMadeEvaluatedAndDestroyedLeaveNoDescriptorOpen)
{
    const int port = FreeUdpPort();
    UdpPeer sender;
    LogCapture log;  // keeps the instances' lines off the console
    {
        // Load the module once, so that its own descriptors are counted in both.
        WirecatchRig warmUp(DefaultPluginDir(), {.port = static_cast<float>(port)});
        warmUp.Evaluate();
    }
    // Taken with `sender` and `log` already open, so both counts include whatever they hold.
    const std::size_t before = OpenDescriptors();
    for (int i = 0; i < 40; ++i) {
        WirecatchRig ready(DefaultPluginDir(), {.port = static_cast<float>(port)});
        ASSERT_EQ(ready.Evaluate(), 0.0f);
        if (i % 8 == 0) {  // a failed bind waits 300 ms: a few are enough
            // `ready` still holds the port here, so this bind fails as already in use; `letters`
            // fails on its address. Together they cover the clean-up after both kinds of failed
            // bind.
            WirecatchRig samePort(DefaultPluginDir(), {.port = static_cast<float>(port)});
            WirecatchRig letters(DefaultPluginDir(), {.ip = "no address", .port = static_cast<float>(port)});
            ASSERT_EQ(samePort.Evaluate(), -10048.0f);
            ASSERT_EQ(letters.Evaluate(), -10049.0f);
        }
        // Odd passes send 3000 bytes and get the oversize error, even ones get 30. Neither result
        // is 0, so one check serves both.
        ASSERT_TRUE(sender.Send(port, std::string(i % 2 ? 3000 : 30, 'd')));
        ASSERT_NE(ready.ReceiveNext(), 0.0f);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}
#endif

}  // namespace
}  // namespace vantrel::test
