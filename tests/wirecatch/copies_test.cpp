// Copies and assignment of a ready Wirecatch, on the test build's class
// itself: the socket and its start-up stay with the instance that made them.
#include "log_capture.h"
#include "seam_controls.h"
#include "test_ports.h"
#include "udp_sender.h"
#include "wirecatch.h"
#include "wirecatch_rig.h"

#include "cycle_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::test {
namespace {

using Lines = std::vector<std::string>;

Lines BindTakenLines(int port)
{
    return {"message IP = 127.0.0.1", "message Wirecatch: Port = " + std::to_string(port),
            "message set SO_BROADCAST OK", "message Wirecatch: bind failed: -10048"};
}

Wirecatch& ReceiverOf(WirecatchRig& rig) { return *static_cast<Wirecatch*>(rig.receiver); }

class WirecatchCopies : public testing::Test {
protected:
    // Every socket made closed once, every start-up given back once.
    void ExpectAllGivenBack()
    {
        EXPECT_EQ(seam.Calls(Call::closesocket), seam.Calls(Call::socket));
        EXPECT_EQ(seam.Calls(Call::WSACleanup), seam.Calls(Call::WSAStartup));
    }

    SeamControls seam;
    UdpSender sender;
};

TEST_F(WirecatchCopies, CopyOpensItsOwnSocketAndFindsTheOriginalsPortTaken)
{
    const int port = TestPort(330);
    std::optional<WirecatchRig> rig;
    rig.emplace(ExeDir(), WirecatchRig::Inputs{.port = static_cast<float>(port)});
    ASSERT_EQ(rig->Evaluate(), 0.0f);
    ASSERT_TRUE(sender.Send(port, "for the original"));
    {
        LogCapture log;
        Wirecatch copy(ReceiverOf(*rig));
        EXPECT_EQ(log.Texts(), Lines{});  // a copy writes no banner
        EXPECT_EQ(copy.GetFloat(), -10048.0f);
        EXPECT_EQ(log.Texts(), BindTakenLines(port));
        EXPECT_EQ(seam.Calls(Call::socket), 2);
        EXPECT_EQ(seam.Calls(Call::closesocket), 1);  // the copy's own, after the failed bind
        log.Clear();
    }
    EXPECT_EQ(seam.Calls(Call::closesocket), 1);
    EXPECT_EQ(rig->ReceiveNext(), 16.0f);
    EXPECT_EQ(WirecatchRig::TextOf(rig->text), "for the original");
    rig.reset();
    ExpectAllGivenBack();
}

// A copy or an assigned target destroyed before its next evaluation holds
// nothing, and so closes and gives back nothing: the socket it came from stays.
TEST_F(WirecatchCopies, CopyAndAssignedTargetDestroyedUnevaluatedLeaveTheSourcesSocketOpen)
{
    const int port = TestPort(335);
    WirecatchRig rig(ExeDir(), {.port = static_cast<float>(port)});
    ASSERT_EQ(rig.Evaluate(), 0.0f);
    WirecatchRig target(ExeDir(), {.port = static_cast<float>(TestPort(336))});
    ASSERT_EQ(target.Evaluate(), 0.0f);
    {
        LogCapture log;  // keeps the destructor lines off the console
        Wirecatch copy(ReceiverOf(rig));
        Wirecatch assigned(ReceiverOf(target));
        assigned = ReceiverOf(rig);
    }
    EXPECT_EQ(seam.Calls(Call::closesocket), 0);
    EXPECT_EQ(seam.Calls(Call::WSACleanup), 0);
    ASSERT_TRUE(sender.Send(port, "still open"));
    EXPECT_EQ(rig.ReceiveNext(), 10.0f);
    EXPECT_EQ(WirecatchRig::TextOf(rig.text), "still open");
}

TEST_F(WirecatchCopies, CopyOutlivingItsOriginalBindsThePortItself)
{
    const int port = TestPort(331);
    std::optional<WirecatchRig> rig;
    rig.emplace(ExeDir(), WirecatchRig::Inputs{.port = static_cast<float>(port)});
    ASSERT_EQ(rig->Evaluate(), 0.0f);
    std::optional<Wirecatch> copy;
    copy.emplace(ReceiverOf(*rig));
    rig.reset();
    EXPECT_EQ(seam.Calls(Call::closesocket), 1);

    LogCapture log;
    vantrel::AdvanceCycle();
    EXPECT_EQ(copy->GetFloat(), 0.0f);
    EXPECT_EQ(log.Texts(), (Lines{"message IP = 127.0.0.1", "message Wirecatch: Port = " + std::to_string(port),
                                  "message set SO_BROADCAST OK", "message Wirecatch: socketsetup OK."}));
    ASSERT_TRUE(sender.Send(port, "for the copy"));
    float result = 0.0f;
    for (int attempt = 0; attempt < 400 && result == 0.0f; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt ? 5 : 0));
        vantrel::AdvanceCycle();
        result = copy->GetFloat();
    }
    EXPECT_EQ(result, 12.0f);
    copy.reset();
    ExpectAllGivenBack();
}

TEST_F(WirecatchCopies, AssignmentReleasesTheTargetsSocketFirstAndStartsAsNew)
{
    const int targetPort = TestPort(332);
    const int sourcePort = TestPort(333);
    std::optional<WirecatchRig> target;
    target.emplace(ExeDir(), WirecatchRig::Inputs{.port = static_cast<float>(targetPort)});
    WirecatchRig source(ExeDir(), {.port = static_cast<float>(sourcePort)});
    ASSERT_EQ(target->Evaluate(), 0.0f);
    ASSERT_EQ(source.Evaluate(), 0.0f);
    ASSERT_TRUE(sender.Send(sourcePort, "for the source"));

    LogCapture log;
    ReceiverOf(*target) = ReceiverOf(source);
    EXPECT_EQ(log.Texts(), Lines{});  // no destructor line
    EXPECT_EQ(seam.Calls(Call::closesocket), 1);
    EXPECT_EQ(seam.Calls(Call::WSACleanup), 1);

    // The target's port is free again.
    WirecatchRig successor(ExeDir(), {.port = static_cast<float>(targetPort)});
    ASSERT_EQ(successor.Evaluate(), 0.0f);

    // The target reads its parameters again (the source's, copied) and opens
    // a socket of its own, on a port the source holds.
    log.Clear();
    EXPECT_EQ(target->Evaluate(), -10048.0f);
    EXPECT_EQ(log.Texts(), BindTakenLines(sourcePort));
    EXPECT_EQ(source.ReceiveNext(), 14.0f);
    EXPECT_EQ(WirecatchRig::TextOf(source.text), "for the source");

    target.reset();
    EXPECT_EQ(seam.Calls(Call::closesocket), 2);
    EXPECT_EQ(seam.Calls(Call::WSACleanup), 2);
}

TEST_F(WirecatchCopies, SelfAssignmentKeepsTheSocketAndItsQueuedDatagrams)
{
    const int port = TestPort(334);
    WirecatchRig rig(ExeDir(), {.port = static_cast<float>(port)});
    ASSERT_EQ(rig.Evaluate(), 0.0f);
    ASSERT_TRUE(sender.Send(port, "one"));
    ASSERT_TRUE(sender.Send(port, "two!"));
    Wirecatch& receiver = ReceiverOf(rig);
    const Wirecatch& same = receiver;
    LogCapture log;
    receiver = same;
    EXPECT_EQ(seam.Calls(Call::closesocket), 0);
    EXPECT_EQ(seam.Calls(Call::WSACleanup), 0);
    EXPECT_EQ(rig.ReceiveNext(), 3.0f);
    EXPECT_EQ(WirecatchRig::TextOf(rig.text), "one");
    EXPECT_EQ(rig.ReceiveNext(), 4.0f);
    EXPECT_EQ(WirecatchRig::TextOf(rig.text), "two!");
    EXPECT_EQ(log.Texts(), Lines{});
    EXPECT_EQ(seam.Calls(Call::socket), 1);
}

}  // namespace
}  // namespace vantrel::test
