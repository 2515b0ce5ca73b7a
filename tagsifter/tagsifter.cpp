#include "tagsifter.h"

#include "channel_frame.h"
#include "class_ids.h"
#include "osc_words.h"

#include <cstring>
#include <iterator>
#include <new>

namespace vantrel::module {
const char kClassName[] = "Tagsifter";
const TarvGuid kClassId = kTagsifterClassId;
Tarv_Channel* NewInstance() noexcept { return new (std::nothrow) Tagsifter; }
}  // namespace vantrel::module

namespace {

using vantrel::frame::SlotSpec;

const SlotSpec kSlots[] = {
    {"Buffer", kBufferTypeId, "IN OSC Message (Buffer)", false, 2},
    {"Text", kTextTypeId, "OUT OSC Address Pattern (Text)", false, 1},
    {"Text", kTextTypeId, "OUT OSC Argument (Text)", true, 1},
    {"Value", kValueTypeId, "OUT OSC Argument (Value)", true, 0},
    {"Text", kTextTypeId, "OUT OSC Type Tag (optional, Value)", false, 1},
};

}  // namespace

Tagsifter::Tagsifter()
    : messageBuffer{}, argumentValue(0.0f), argumentText{}, addressPattern{}, typeTags{}, swapWord{},
      bufferChild(nullptr), addressChild(nullptr), textArgumentChild(nullptr),
      valueArgumentChild(nullptr), typeTagChild(nullptr), instanceNumber(0)
{
    vantrel::frame::Construct(*this, vantrel::module::kClassName, instanceNumber, kSlots,
                              static_cast<int>(std::size(kSlots)));
}

Tagsifter::Tagsifter(const Tagsifter& other) = default;

Tagsifter& Tagsifter::operator=(const Tagsifter& other)
{
    if (this == &other) return *this;
    Quen_FloatChannel::operator=(other);
    std::memcpy(messageBuffer, other.messageBuffer, sizeof messageBuffer);
    argumentValue = other.argumentValue;
    std::memcpy(argumentText, other.argumentText, sizeof argumentText);
    std::memcpy(addressPattern, other.addressPattern, sizeof addressPattern);
    std::memcpy(typeTags, other.typeTags, sizeof typeTags);
    std::memcpy(swapWord, other.swapWord, sizeof swapWord);
    bufferChild = other.bufferChild;
    addressChild = other.addressChild;
    textArgumentChild = other.textArgumentChild;
    valueArgumentChild = other.valueArgumentChild;
    typeTagChild = other.typeTagChild;
    instanceNumber = other.instanceNumber;
    return *this;
}

Tagsifter::~Tagsifter() = default;

bool Tagsifter::SaveChannel(TarvFileSaver& saver) { return Tarv_Channel::SaveChannel(saver); }

bool Tagsifter::LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup* group)
{
    return Tarv_Channel::LoadChannel(loader, group);
}

void Tagsifter::DoDependencyInit(Tarv_List* list) { vantrel::frame::DeclareRuntimeFiles(*this, list); }

float Tagsifter::GetFloat()
{
    currentValue = 0.0f;
    return currentValue;
}

int Tagsifter::DecodeMessage(unsigned int, unsigned int, unsigned int)
{
    return 0;
}

void Tagsifter::Swap4(char* p) { vantrel::osc::Swap4(p); }

int Tagsifter::Padd4(unsigned int n) { return vantrel::osc::Padd4(n); }
