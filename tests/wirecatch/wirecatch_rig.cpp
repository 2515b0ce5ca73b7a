#include "wirecatch_rig.h"

#include "cycle_clock.h"
#include "module_loader.h"
#include "wirecatch/wirecatch_contract.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace vantrel::test {
namespace {

template <typename T>
T* MakeLinked(vantrel::Tree& tree, const std::string& id, const char* kind, int slot)
{
    std::string error;
    Tarv_Channel* channel = tree.Make(id, kind, &error);
    EXPECT_NE(channel, nullptr) << error;
    if (channel) {
        EXPECT_TRUE(tree.Link("receiver", slot, id, &error)) << error;
    }
    return static_cast<T*>(channel);
}

}  // namespace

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
    if (inputs.ip) MakeLinked<Tarv_TextChannel>(tree, "ip", "Text", kLocalIpSlot)->SetText(inputs.ip);
    if (inputs.port) MakeLinked<Quen_FloatChannel>(tree, "port", "Value", kLocalPortSlot)->SetFloat(*inputs.port);
    if (inputs.linkMode) mode = MakeLinked<Quen_FloatChannel>(tree, "mode", "Value", kDecodeModeSlot);
    text = MakeLinked<Tarv_TextChannel>(tree, "text", "Text", kTextSlot);
    value = MakeLinked<Quen_FloatChannel>(tree, "value", "Value", kValueSlot);
    vector = MakeLinked<Tarv_ValueVectorChannel>(tree, "vector", "Value Vector", kVectorSlot);
    matrix = MakeLinked<Tarv_MatrixChannel>(tree, "matrix", "Matrix", kMatrixSlot);
    buffer = MakeLinked<Tarv_BufferChannel>(tree, "buffer", "Buffer", kBufferSlot);
    senderIp = MakeLinked<Tarv_TextChannel>(tree, "senderIp", "Text", kSenderIpSlot);
    senderPort = MakeLinked<Quen_FloatChannel>(tree, "senderPort", "Value", kSenderPortSlot);
    MarkOutputs();
}

float WirecatchRig::Evaluate()
{
    vantrel::AdvanceCycle();
    return receiver->GetFloat();
}

float WirecatchRig::ReceiveNext()
{
    senderPort->SetFloat(kUntouchedValue);
    // Loopback datagrams are queued at once on Linux and nearly so under Wine.
    for (int attempt = 0; attempt < 400; ++attempt) {
        float result = Evaluate();
        if (result != 0.0f || senderPort->GetFloat() != kUntouchedValue) return result;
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
    buffer->SetData(kUntouchedText, static_cast<std::uint32_t>(std::strlen(kUntouchedText)));
    senderIp->SetText(kUntouchedText);
    senderPort->SetFloat(kUntouchedValue);
}

std::string WirecatchRig::TextOf(Tarv_TextChannel* channel)
{
    const char* t = channel->GetText();
    return t ? t : "(null)";
}

std::string WirecatchRig::BufferBytes()
{
    const unsigned char* data = buffer->GetData();
    return data ? std::string(reinterpret_cast<const char*>(data), buffer->GetByteCount()) : std::string();
}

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

}  // namespace vantrel::test
