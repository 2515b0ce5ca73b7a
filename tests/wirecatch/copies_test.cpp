// Copies and assignment of a ready Wirecatch, on the test build's class
// itself: the socket and its start-up stay with the instance that made them.
#include "datagrams.h"
#include "float_bits.h"
#include "log_capture.h"
#include "seam_controls.h"
#include "test_ports.h"
#include "udp_peer.h"
#include "wirecatch.h"
#include "wirecatch_rig.h"

#include "channel_types.h"
#include "cycle_clock.h"
#include "links.h"
#include "wirecatch_contract.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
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

// Evaluates `receiver` in new cycles until a result other than 0 comes;
// bounded, 0 when none does.
float ReceiveOn(Wirecatch& receiver)
{
    float result = 0.0f;
    for (int attempt = 0; attempt < 400 && result == 0.0f; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt ? 5 : 0));
        vantrel::AdvanceCycle();
        result = receiver.GetFloat();
    }
    return result;
}

void LinkOrFail(Tarv_Channel& parent, int slot, Tarv_Channel& child)
{
    std::string error;
    ASSERT_TRUE(vantrel::Link(parent, slot, child, &error)) << error;
}

class WirecatchCopies : public testing::Test {
protected:
    // Every socket made closed once, every start-up given back once.
    void ExpectAllGivenBack()
    {
        EXPECT_EQ(seam.Calls(Call::closesocket), seam.Calls(Call::socket));
        EXPECT_EQ(seam.Calls(Call::WSACleanup), seam.Calls(Call::WSAStartup));
    }

    SeamControls seam;
    UdpPeer sender;
};

TEST_F(WirecatchCopies, CopyOpensItsOwnSocketAndFindsTheOriginalsPortTaken)
{
    const int port = FreeUdpPort();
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
    const int port = FreeUdpPort();
    WirecatchRig rig(ExeDir(), {.port = static_cast<float>(port)});
    ASSERT_EQ(rig.Evaluate(), 0.0f);
    WirecatchRig target(ExeDir(), {.port = static_cast<float>(FreeUdpPort())});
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
    const int port = FreeUdpPort();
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
    EXPECT_EQ(log.Texts(),
              (Lines{"message IP = 127.0.0.1", "message Wirecatch: Port = " + std::to_string(port),
                     "message set SO_BROADCAST OK", "message Wirecatch: socketsetup OK."}));
    ASSERT_TRUE(sender.Send(port, "for the copy"));
    EXPECT_EQ(ReceiveOn(*copy), 12.0f);
    copy.reset();
    ExpectAllGivenBack();
}

// The lengths that modes 1 and 3 require are fields of the receiver's own: a
// copy takes them with the rest and hands out a datagram of that length.
TEST_F(WirecatchCopies, CopyHandsOutTheFixedLengthModesAsItsSourceDoes)
{
    const std::string sixteen = LittleEndianFloats({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f,
                                                    10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f});
    struct Row {
        const char* name;
        wirecatch::DecodeMode mode;
        std::string datagram;
        int slot;
        const char* outputType;
    };
    const Row rows[] = {
        {"mode 1, one float", wirecatch::kValueMode, LittleEndianFloats({2.5f}), wirecatch::kValueSlot,
         "Value"},
        {"mode 3, sixteen floats", wirecatch::kMatrixMode, sixteen, wirecatch::kMatrixSlot, "Matrix"},
    };
    const int port = FreeUdpPort();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;  // keeps the set-up and destructor lines off the console
        std::optional<WirecatchRig> rig;
        rig.emplace(ExeDir(), WirecatchRig::Inputs{.port = static_cast<float>(port)});
        const float setUp = rig->Evaluate();
        EXPECT_EQ(setUp, 0.0f);
        if (setUp != 0.0f) continue;
        // The copy reads the address and port its source read, once the
        // source has let the port go; it has links of its own only.
        Wirecatch copy(ReceiverOf(*rig));
        rig.reset();
        ChannelPtr mode = MakeHostChannel("Value");
        ChannelPtr output = MakeHostChannel(row.outputType);
        static_cast<Quen_FloatChannel&>(*mode).SetFloat(static_cast<float>(row.mode));
        LinkOrFail(copy, wirecatch::kDecodeModeSlot, *mode);
        LinkOrFail(copy, row.slot, *output);
        vantrel::AdvanceCycle();
        const float copySetUp = copy.GetFloat();
        EXPECT_EQ(copySetUp, 0.0f);
        if (copySetUp != 0.0f) continue;

        EXPECT_TRUE(sender.Send(port, row.datagram));
        EXPECT_EQ(ReceiveOn(copy), static_cast<float>(row.datagram.size()));
        std::string handedOut(row.datagram.size(), '\0');
        if (row.mode == wirecatch::kValueMode) {
            float value = static_cast<Quen_FloatChannel&>(*output).GetFloat();
            std::memcpy(handedOut.data(), &value, sizeof value);
        } else {
            std::memcpy(handedOut.data(), static_cast<Tarv_MatrixChannel&>(*output).GetMatrix(),
                        handedOut.size());
        }
        EXPECT_EQ(handedOut, row.datagram);
    }
}

TEST_F(WirecatchCopies, AssignmentReleasesTheTargetsSocketFirstAndStartsAsNew)
{
    const int targetPort = FreeUdpPort();
    const int sourcePort = FreeUdpPort();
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
    const int port = FreeUdpPort();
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
