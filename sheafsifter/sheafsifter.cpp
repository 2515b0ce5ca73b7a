#include "sheafsifter.h"

#include "channel_frame.h"
#include "class_ids.h"
#include "osc_words.h"

#include <cstring>
#include <iterator>
#include <new>

namespace vantrel::module {
const char kClassName[] = "Sheafsifter";
const TarvGuid kClassId = kSheafsifterClassId;
Tarv_Channel* NewInstance() noexcept { return new (std::nothrow) Sheafsifter; }
}  // namespace vantrel::module

namespace {

using vantrel::frame::SlotSpec;

const SlotSpec kSlots[] = {
    {"Buffer", kBufferTypeId, "IN OSC package (Buffer)", false, 1},
    {"Value", kValueTypeId, "OUT budle time stamp(Value)", false, 0},
    {"Buffer", kBufferTypeId, "OUT OSC Message Buffer", false, 1},
    {"Value", kValueTypeId, "OUT Tagsifter (Value)", false, 2},
    {"ZANDO", kWildcardTypeId, "OUT Processing tree (Any)", false, 0},
};

}  // namespace

Sheafsifter::Sheafsifter()
    : bundleBuffer{}, elementCount(0), elementSize{}, bufferChild(nullptr), elementOutChild(nullptr),
      decoderChild(nullptr), processingTreeChild(nullptr), instanceNumber(0)
{
    vantrel::frame::Construct(*this, vantrel::module::kClassName, instanceNumber, kSlots,
                              static_cast<int>(std::size(kSlots)));
}

Sheafsifter::Sheafsifter(const Sheafsifter& other) = default;

Sheafsifter& Sheafsifter::operator=(const Sheafsifter& other)
{
    if (this == &other) return *this;
    Quen_FloatChannel::operator=(other);
    std::memcpy(bundleBuffer, other.bundleBuffer, sizeof bundleBuffer);
    elementCount = other.elementCount;
    std::memcpy(elementSize, other.elementSize, sizeof elementSize);
    bufferChild = other.bufferChild;
    elementOutChild = other.elementOutChild;
    decoderChild = other.decoderChild;
    processingTreeChild = other.processingTreeChild;
    instanceNumber = other.instanceNumber;
    return *this;
}

Sheafsifter::~Sheafsifter() = default;

bool Sheafsifter::SaveChannel(TarvFileSaver& saver) { return Tarv_Channel::SaveChannel(saver); }

bool Sheafsifter::LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup* group)
{
    return Tarv_Channel::LoadChannel(loader, group);
}

void Sheafsifter::DoDependencyInit(Tarv_List* list) { vantrel::frame::DeclareRuntimeFiles(*this, list); }

float Sheafsifter::GetFloat()
{
    currentValue = 0.0f;
    return currentValue;
}

void Sheafsifter::Swap4(char* p) { vantrel::osc::Swap4(p); }

int Sheafsifter::Padd4(unsigned int n) { return vantrel::osc::Padd4(n); }
