// Failures of the socket's life, made through the sockets seam of the test
// build or met on real sockets, with what each instance gives back at
// destruction: pending nothing; ready one close and one clean-up; failed in
// set-up nothing more; failed in receive one clean-up and no close.
#include "log_capture.h"
#include "seam_controls.h"
#include "test_ports.h"
#include "udp_peer.h"
#include "wirecatch_rig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

using Lines = std::vector<std::string>;

// The set-up log line for a port, built in one place because the set-up tests expect the same
// wording.
std::string Port(int port) { return "message Wirecatch: Port = " + std::to_string(port); }

class WirecatchSeam : public testing::Test {
protected:
    WirecatchRig::Inputs At(int port) { return {.port = static_cast<float>(port)}; }

    // Destroys the rig and expects the destructor's line alone, and the
    // closes and clean-ups it made.
    void ExpectRelease(std::optional<WirecatchRig>& rig, int closes, int cleanUps)
    {
        // The seam's counts run on from the last reset and may already hold closes made in set-up
        // or in a receive. Only the difference across the destruction is compared.
        const int closedBefore = seam.Calls(Call::closesocket);
        const int cleanedBefore = seam.Calls(Call::WSACleanup);
        // The capture starts just before the rig goes, so lines from earlier evaluations cannot
        // mix with the destructor's.
        LogCapture log;
        rig.reset();
        EXPECT_EQ(log.Texts(), Lines{"message Wirecatch: destructor call ..."});
        EXPECT_EQ(seam.Calls(Call::closesocket) - closedBefore, closes);
        EXPECT_EQ(seam.Calls(Call::WSACleanup) - cleanedBefore, cleanUps);
    }

    // Every socket made closed once, every start-up held given back once;
    // the calls made to fail made neither.
    void ExpectAllGivenBack(int failedStartUps = 0, int failedSockets = 0)
    {
        // A failed call still counts as made, so it is subtracted. With a socket call made to
        // fail, 1 call less 1 failure expects 0 closes; after a failed bind, 1 call less 0 expects
        // 1 close.
        EXPECT_EQ(seam.Calls(Call::closesocket), seam.Calls(Call::socket) - failedSockets);
        EXPECT_EQ(seam.Calls(Call::WSACleanup), seam.Calls(Call::WSAStartup) - failedStartUps);
    }

    // Built anew for each test, which resets the seam's counts. Rigs are locals of the test
    // bodies, so they are destroyed before this member is.
    SeamControls seam;
};

TEST_F(WirecatchSeam, InstanceNeverEvaluatedMakesNoSocketCall)
{
    std::optional<WirecatchRig> rig;
    // Building the rig only makes and links channels. The socket is set up by the first
    // evaluation, which this test leaves out.
    rig.emplace(ExeDir(), At(FreeUdpPort()));
    ExpectRelease(rig, 0, 0);
    // Walks the values from 0 up to and including Call::Sleep, so an enumerator placed after Sleep
    // would not be checked here.
    for (int call = 0; call <= static_cast<int>(Call::Sleep); ++call)
        EXPECT_EQ(seam.Calls(static_cast<Call>(call)), 0) << "call " << call;
}

TEST_F(WirecatchSeam, ReadyInstanceClosesItsSocketAndCleansUpOnceAtDestruction)
{
    std::optional<WirecatchRig> rig;
    rig.emplace(ExeDir(), At(FreeUdpPort()));
    // The 0 stands for a finished set-up followed by a receive that found nothing waiting. A
    // failed set-up would give a negative code and make the counts below meaningless.
    ASSERT_EQ(rig->Evaluate(), 0.0f);
    EXPECT_EQ(seam.Calls(Call::WSAStartup), 1);
    EXPECT_EQ(seam.Calls(Call::socket), 1);
    EXPECT_EQ(seam.Calls(Call::closesocket), 0);
    EXPECT_EQ(seam.Calls(Call::WSACleanup), 0);
    ExpectRelease(rig, 1, 1);
}

// One row per set-up call made to fail, with the log lines, result and calls expected from the
// first evaluation alone.
struct SetUpFailure {
    const char* name;
    Call call;
    int code;
    Lines lines;  // after the address and port lines
    // The negated error of the step that ended set-up, which need not be `code`: a socket call
    // failing with 10024 ends as -10038, the bind's own error on the invalid handle.
    float result;
    // 300 where the bind is what ends set-up, 0 elsewhere.
    int sleptMs;
    int closes;    // in the set-up
    int cleanUps;  // in the set-up
};

// Each row fails one call, checks the first evaluation, then that the instance stays failed, and
// last that destruction has nothing left to give back.
TEST_F(WirecatchSeam, SetUpFailuresEndFailedAndGiveBackWhatTheyTook)
{
    const SetUpFailure cases[] = {
        {"WSAStartup",
         Call::WSAStartup,
         10091,
         {"message Wirecatch: WSAstartup failed: -10091"},
         -10091,
         0,
         0,
         0},
        // Without a socket, the broadcast option and the bind fail on the invalid handle.
        {"socket",
         Call::socket,
         10024,
         {"message set SO_BROADCAST failed", "message Wirecatch: bind failed: -10038"},
         -10038,
         300,
         0,
         1},
        {"bind",
         Call::bind,
         10013,
         {"message set SO_BROADCAST OK", "message Wirecatch: bind failed: -10013"},
         -10013,
         300,
         1,
         1},
        {"ioctlsocket",
         Call::ioctlsocket,
         10022,
         {"message set SO_BROADCAST OK", "message Wirecatch: ioctrlsocket failed: -10022"},
         -10022,
         0,
         1,
         1},
    };
    for (const SetUpFailure& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share the fixture's seam; without this reset the exact counts below would
        // include the calls of earlier rows.
        seam.Reset();
        std::optional<WirecatchRig> rig;
        const int port = FreeUdpPort();
        rig.emplace(ExeDir(), At(port));
        // Armed before the evaluation because that is where set-up runs. It affects one call only,
        // so the calls after it behave as usual.
        seam.FailNext(row.call, row.code);
        LogCapture log;
        EXPECT_EQ(rig->Evaluate(), row.result);
        Lines expected{"message IP = 127.0.0.1", Port(port)};
        expected.insert(expected.end(), row.lines.begin(), row.lines.end());
        EXPECT_EQ(log.Texts(), expected);
        EXPECT_EQ(seam.SleptMs(), row.sleptMs);
        EXPECT_EQ(seam.Calls(Call::closesocket), row.closes);
        EXPECT_EQ(seam.Calls(Call::WSACleanup), row.cleanUps);

        // Evaluates four more times. The recvfrom count of 0 after it shows that a receiver
        // without a ready socket returns before it tries to receive.
        ExpectStaysFailed(*rig, port, row.result);
        EXPECT_EQ(seam.Calls(Call::recvfrom), 0);
        ExpectRelease(rig, 0, 0);
        // The comparisons turn into 1 or 0, so only the row whose own call failed has that call
        // left out of the balance.
        ExpectAllGivenBack(row.call == Call::WSAStartup, row.call == Call::socket);
    }
}

TEST_F(WirecatchSeam, BroadcastOptionRefusedStillSetsUp)
{
    const int port = FreeUdpPort();
    std::optional<WirecatchRig> rig;
    rig.emplace(ExeDir(), At(port));
    // A refused option changes one log line and nothing else: the bind and the non-blocking switch
    // still follow.
    seam.FailNext(Call::setsockopt, 10042);
    LogCapture log;
    EXPECT_EQ(rig->Evaluate(), 0.0f);
    EXPECT_EQ(log.Texts(), (Lines{"message IP = 127.0.0.1", Port(port), "message set SO_BROADCAST failed",
                                  "message Wirecatch: socketsetup OK."}));
    UdpPeer sender;
    ASSERT_TRUE(sender.Send(port, "heard"));
    // The result of a text datagram is its byte count, 5 for "heard".
    EXPECT_EQ(rig->ReceiveNext(), 5.0f);
    ExpectRelease(rig, 1, 1);
}

TEST_F(WirecatchSeam, ReceiveErrorClosesTheSocketAndKeepsTheStartUpUntilDestruction)
{
    const int port = FreeUdpPort();
    std::optional<WirecatchRig> rig;
    rig.emplace(ExeDir(), At(port));
    ASSERT_EQ(rig->Evaluate(), 0.0f);
    UdpPeer sender;
    // Sent ahead of the failing receive, so the failure happens with a datagram on its way and not
    // merely on an idle socket.
    ASSERT_TRUE(sender.Send(port, "queued"));
    seam.FailNext(Call::recvfrom, 10050);
    LogCapture log;
    EXPECT_EQ(rig->Evaluate(), -10050.0f);
    EXPECT_EQ(log.Texts(), Lines{"message Wirecatch: recvfrom failed: -10050"});
    // The error closes the socket at once but keeps the start-up, hence one close and no clean-up
    // until the rig is destroyed.
    EXPECT_EQ(seam.Calls(Call::closesocket), 1);
    EXPECT_EQ(seam.Calls(Call::WSACleanup), 0);
    // Receives made so far, the failed one included. The evaluations in ExpectStaysFailed must add
    // none.
    const int received = seam.Calls(Call::recvfrom);
    ExpectStaysFailed(*rig, port, -10050.0f);
    EXPECT_EQ(seam.Calls(Call::recvfrom), received);
    ExpectRelease(rig, 0, 1);
    ExpectAllGivenBack();
}

// Would-block and connection reset give 0; a message too long fails that
// evaluation alone. The socket stays and the next datagram arrives.
TEST_F(WirecatchSeam, ReceiveErrorsThatKeepTheSocket)
{
    struct KeptCase {
        int code;
        float result;
        Lines lines;
    };
    const KeptCase cases[] = {
        {10035, 0.0f, {}},
        {10054, 0.0f, {}},
        {10040, -10040.0f, {"message Wirecatch: recvfrom failed: -10040"}},
    };
    const int port = FreeUdpPort();
    std::optional<WirecatchRig> rig;
    rig.emplace(ExeDir(), At(port));
    ASSERT_EQ(rig->Evaluate(), 0.0f);
    UdpPeer sender;
    // All rows run on one rig and one socket, so each row also proves that the row before it left
    // the socket usable.
    for (const KeptCase& row : cases) {
        SCOPED_TRACE(row.code);
        ASSERT_TRUE(sender.Send(port, "next"));
        // The failure takes the place of a real receive, so the datagram sent above stays queued
        // for ReceiveNext, which returns its 4 bytes.
        seam.FailNext(Call::recvfrom, row.code);
        LogCapture log;
        EXPECT_EQ(rig->Evaluate(), row.result);
        EXPECT_EQ(log.Texts(), row.lines);
        // A failing evaluation never reaches the code that writes outputs, so the marks must still
        // be there.
        EXPECT_EQ(WirecatchRig::TextOf(rig->text), WirecatchRig::kUntouchedText);
        EXPECT_EQ(rig->ReceiveNext(), 4.0f);
        EXPECT_EQ(WirecatchRig::TextOf(rig->text), "next");
        // Puts the marks back over "next"; otherwise the untouched check of the following row
        // would fail.
        rig->MarkOutputs();
    }
    EXPECT_EQ(seam.Calls(Call::closesocket), 0);
    ExpectRelease(rig, 1, 1);
}

TEST_F(WirecatchSeam, SecondInstanceOnOnePortFailsWaitsOnceAndStaysFailed)
{
    const int port = FreeUdpPort();
    std::optional<WirecatchRig> first;
    first.emplace(ExeDir(), At(port));
    ASSERT_EQ(first->Evaluate(), 0.0f);
    std::optional<WirecatchRig> second;
    second.emplace(ExeDir(), At(port));
    LogCapture log;
    // Nothing is injected here: the first instance holds the port, so the second one's bind is
    // refused for real.
    EXPECT_EQ(second->Evaluate(), -10048.0f);
    EXPECT_EQ(log.Texts(), (Lines{"message IP = 127.0.0.1", Port(port), "message set SO_BROADCAST OK",
                                  "message Wirecatch: bind failed: -10048"}));
    EXPECT_EQ(seam.Calls(Call::Sleep), 1);
    EXPECT_EQ(seam.SleptMs(), 300);
    ExpectStaysFailed(*second, port, -10048.0f);
    EXPECT_EQ(first->ReceiveNext(), 7.0f);  // the datagram sent for the second went to the first
    EXPECT_EQ(WirecatchRig::TextOf(first->text), "unheard");
    EXPECT_EQ(seam.SleptMs(), 300);
    // The failed bind already closed the second socket and gave back its start-up, so only the
    // first instance has something left to release.
    ExpectRelease(second, 0, 0);
    ExpectRelease(first, 1, 1);
    ExpectAllGivenBack();
}

TEST_F(WirecatchSeam, AddressLongerThan15CharactersIsRefusedWithoutAnySocketCall)
{
    const int port = FreeUdpPort();
    std::optional<WirecatchRig> rig;
    // 16 characters, one more than fits beside the terminator in the receiver's 16-byte address.
    rig.emplace(ExeDir(), WirecatchRig::Inputs{.ip = "127.000.000.0001", .port = static_cast<float>(port)});
    LogCapture log;
    EXPECT_EQ(rig->Evaluate(), -10049.0f);
    // The port line comes after the refusal because the port is still read and logged before
    // set-up is given up.
    EXPECT_EQ(log.Texts(),
              (Lines{"message IP = 127.000.000.0001",
                     "message Wirecatch: local IP address longer than 15 characters", Port(port)}));
    ExpectStaysFailed(*rig, port, -10049.0f);
    ExpectRelease(rig, 0, 0);
    for (int call = 0; call <= static_cast<int>(Call::Sleep); ++call)
        EXPECT_EQ(seam.Calls(static_cast<Call>(call)), 0) << "call " << call;
}

TEST_F(WirecatchSeam, AddressOf15CharactersIsBound)
{
    const int port = FreeUdpPort();
    std::optional<WirecatchRig> rig;
    // Exactly 15 characters, the longest address accepted; with its terminator it fills the 16
    // bytes.
    rig.emplace(ExeDir(), WirecatchRig::Inputs{.ip = "127.100.200.254", .port = static_cast<float>(port)});
    LogCapture log;
    EXPECT_EQ(rig->Evaluate(), 0.0f);
    EXPECT_EQ(log.Texts(), (Lines{"message IP = 127.100.200.254", Port(port), "message set SO_BROADCAST OK",
                                  "message Wirecatch: socketsetup OK."}));
    EXPECT_EQ(seam.Calls(Call::bind), 1);
    ExpectRelease(rig, 1, 1);
}

}  // namespace
}  // namespace vantrel::test
