/*
 * Loads one receiver, links its inputs and outputs, and drives it cycle by cycle while tests
 * compare the outputs with known marks. The constructor marks the outputs last, once all are
 * linked. ReceiveNext polls through Evaluate and uses the sender's port as its sign that a
 * datagram came, and ExpectStaysFailed builds on the same marks.
 */
#include "wirecatch_rig.h"

#include "cycle_clock.h"
#include "linked_channel.h"
#include "log_capture.h"
#include "module_loader.h"
#include "udp_peer.h"
#include "wirecatch_contract.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace vantrel::test {
// Relies on the plug-in folder's path ending in "/plugins": "/build/plugins" gives "/build".
std::string ExeDir()
{
    std::string plugins = DefaultPluginDir();
    return plugins.substr(0, plugins.size() - std::strlen("/plugins"));
}

WirecatchRig::WirecatchRig(const std::string& pluginDir, const Inputs& inputs) : tree(pluginDir)
{
    std::string error;
    receiver = static_cast<Quen_FloatChannel*>(tree.Make("receiver", "Wirecatch", &error));
    if (!receiver) {
        ADD_FAILURE() << error;
        return;
    }
    using namespace wirecatch;
    if (inputs.ip)
        MakeLinkedAs<Tarv_TextChannel>(tree, "receiver", kLocalIpSlot, "ip", "Text")->SetText(inputs.ip);
    if (inputs.port)
        MakeLinkedAs<Quen_FloatChannel>(tree, "receiver", kLocalPortSlot, "port", "Value")
            ->SetFloat(*inputs.port);
    // Without this link `mode` stays null, so SetMode may be called only on a rig built with
    // linkMode.
    if (inputs.linkMode)
        mode = MakeLinkedAs<Quen_FloatChannel>(tree, "receiver", kDecodeModeSlot, "mode", "Value");
    text = MakeLinkedAs<Tarv_TextChannel>(tree, "receiver", kTextSlot, "text", "Text");
    value = MakeLinkedAs<Quen_FloatChannel>(tree, "receiver", kValueSlot, "value", "Value");
    vector = MakeLinkedAs<Tarv_ValueVectorChannel>(tree, "receiver", kVectorSlot, "vector", "Value Vector");
    matrix = MakeLinkedAs<Tarv_MatrixChannel>(tree, "receiver", kMatrixSlot, "matrix", "Matrix");
    buffer = MakeLinkedAs<Tarv_BufferChannel>(tree, "receiver", kBufferSlot, "buffer", "Buffer");
    senderIp = MakeLinkedAs<Tarv_TextChannel>(tree, "receiver", kSenderIpSlot, "senderIp", "Text");
    senderPort = MakeLinkedAs<Quen_FloatChannel>(tree, "receiver", kSenderPortSlot, "senderPort", "Value");
    MarkOutputs();
}

float WirecatchRig::Evaluate()
{
    vantrel::AdvanceCycle();
    return receiver->GetFloat();
}

float WirecatchRig::ReceiveNext()
{
    // A datagram can give the result 0, an empty one for instance, just as an empty queue does.
    // Resetting the port to its mark first lets the loop tell the two apart.
    senderPort->SetFloat(kUntouchedValue);
    // Loopback datagrams are queued at once on Linux and nearly so under Wine.
    for (int attempt = 0; attempt < 400; ++attempt) {
        float result = Evaluate();
        // A negative error result also ends the wait at once.
        if (result != 0.0f || senderPort->GetFloat() != kUntouchedValue) return result;
        // 400 attempts at 5 ms each bound the wait at roughly two seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0.0f;
}

void WirecatchRig::MarkOutputs()
{
    text->SetText(kUntouchedText);
    value->SetFloat(kUntouchedValue);
    vector->SetVector(kUntouchedValue, kUntouchedValue, kUntouchedValue);
    TarvMatrix16 marks;
    for (float& v : marks.values) v = kUntouchedValue;
    matrix->SetMatrix(marks);
    // The count leaves out the terminating zero, so BufferBytes returns exactly the 11 characters
    // of the mark while the buffer is untouched.
    buffer->SetData(kUntouchedText, static_cast<std::uint32_t>(std::strlen(kUntouchedText)));
    senderIp->SetText(kUntouchedText);
    senderPort->SetFloat(kUntouchedValue);
}

std::string WirecatchRig::TextOf(Tarv_TextChannel* channel)
{
    const char* t = channel->GetText();
    return t ? t : "(null)";
}

// Built from the byte count, so zero bytes inside a datagram are kept; a null data pointer gives
// an empty string.
std::string WirecatchRig::BufferBytes()
{
    const unsigned char* data = buffer->GetData();
    return data ? std::string(reinterpret_cast<const char*>(data), buffer->GetByteCount()) : std::string();
}

// Copies three floats, 12 bytes, out of the channel, so the result does not change with later
// evaluations.
std::array<float, 3> WirecatchRig::Vector()
{
    std::array<float, 3> v;
    std::memcpy(v.data(), vector->GetVector(), sizeof v);
    return v;
}

std::array<float, 16> WirecatchRig::Matrix()
{
    std::array<float, 16> m;
    std::memcpy(m.data(), matrix->GetMatrix(), sizeof m);
    return m;
}

// Call it right after the failure, before any other evaluation, since the first one here must be
// the one that logs. The text output must still hold its mark.
void ExpectStaysFailed(WirecatchRig& rig, int port, float result)
{
    LogCapture log;
    EXPECT_EQ(rig.Evaluate(), result);
    // The cast makes the number read "-10048"; to_string on the float would add decimals.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"message Wirecatch: socket failed " +
                                                    std::to_string(static_cast<int>(result))});
    // Drops the one permitted line, so the check after the loop proves that the three later
    // evaluations are silent.
    log.Clear();
    UdpPeer sender;
    EXPECT_TRUE(sender.Send(port, "unheard"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.Evaluate(), result);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
    EXPECT_EQ(WirecatchRig::TextOf(rig.text), WirecatchRig::kUntouchedText);
}

}  // namespace vantrel::test
