#include "wirecatch.h"

#include "channel_frame.h"
#include "class_ids.h"

#include <cstring>
#include <iterator>
#include <new>

namespace vantrel::module {
const char kClassName[] = "Wirecatch";
const TarvGuid kClassId = kWirecatchClassId;
Tarv_Channel* NewInstance() noexcept { return new (std::nothrow) Wirecatch; }
}  // namespace vantrel::module

namespace {

using vantrel::frame::SlotSpec;

const SlotSpec kSlots[] = {
    {"Text", kTextTypeId, "IN local IP address", false, 1},
    {"Value", kValueTypeId, "IN local port", false, 1},
    {"Value", kValueTypeId, "IN interpretation decodeMode (value)", false, 1},
    {"Text", kTextTypeId, "OUT data (text)", false, 0},
    {"Value", kValueTypeId, "OUT data (value)", false, 0},
    {"Value Vector", kValueVectorTypeId, "OUT data (vector)", false, 0},
    {"Matrix", kMatrixTypeId, "OUT data (matrix)", false, 0},
    {"Buffer", kBufferTypeId, "OUT bufffer", false, 0},
    {"Text", kTextTypeId, "OUT sender IP address (text)", false, 0},
    {"Value", kValueTypeId, "OUT sender port (value)", false, 0},
};

}  // namespace

Wirecatch::Wirecatch()
    : startResult(0), localAddress{}, senderAddress{}, receiveBuffer{}, parametersPending(true),
      startInfo{}, socketHandle(wsock::INVALID_SOCKET), localPort(5000), localIp{}, socketReady(false),
      lastResult(0), instanceNumber(0), senderAddressLength(16), decodeMode(0), failureReported(false),
      valueOut(0.0f), textOut{}, hexText{}, hexdumpArea{}, vectorOut{}, matrixOut{}, valueSize(4),
      vectorSize(12), matrixSize(64), textChild(nullptr), valueChild(nullptr), vectorChild(nullptr),
      matrixChild(nullptr), senderIpChild(nullptr), senderPortChild(nullptr)
{
    vantrel::frame::Construct(*this, vantrel::module::kClassName, instanceNumber, kSlots,
                              static_cast<int>(std::size(kSlots)));
    std::memcpy(localIp, "0.0.0.0", 8);
}

Wirecatch::Wirecatch(const Wirecatch& other) = default;

Wirecatch& Wirecatch::operator=(const Wirecatch& other)
{
    if (this == &other) return *this;
    Quen_FloatChannel::operator=(other);
    return *this;
}

Wirecatch::~Wirecatch()
{
    debugOutputs->messageOut.ShowDebugMessage("Wirecatch: destructor call ...");
}

bool Wirecatch::SaveChannel(TarvFileSaver& saver) { return Tarv_Channel::SaveChannel(saver); }

bool Wirecatch::LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup* group)
{
    return Tarv_Channel::LoadChannel(loader, group);
}

void Wirecatch::DoDependencyInit(Tarv_List* list) { vantrel::frame::DeclareRuntimeFiles(*this, list); }

float Wirecatch::GetFloat()
{
    currentValue = 0.0f;
    return currentValue;
}
