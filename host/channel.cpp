// The base classes' services: names, slots, links as the channel sees them,
// the render check and the current value.
#include "host_channel.h"

#include "channel_state.h"
#include "cycle_clock.h"
#include "cycle_work.h"
#include "evaluation.h"
#include "tarv_list.h"

#include <cstring>

namespace {

// One set serves every channel: both constructors point debugOutputs here, and the destructor
// leaves it alone.
TarvDebugOutputs hostOutputs;

// Cuts the text to capacity - 1 bytes and always ends it with a zero: of 100 characters an 80-byte
// name keeps 79. Null becomes the empty text. The capacity must be at least 1, or the subtraction
// wraps around.
void CopyText(char* target, std::size_t capacity, const char* text)
{
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > capacity - 1) n = capacity - 1;
    std::memcpy(target, text ? text : "", n);
    target[n] = '\0';
}

}  // namespace

// The spans hold raw pointers into the link vectors, so this must run after every change of slots
// or links; otherwise LinkAt could read storage a vector has already given up. Children are only
// marked stale here and rebuilt on the next GetChild.
void TarvChannelState::LinksChanged()
{
    ++linkChanges;
    childrenStale = true;
    // Slots past the declared ones get an empty span, so LinkAt answers null for them without
    // looking at links.
    for (std::size_t slot = 0; slot < kSpannedSlots; ++slot)
        spans[slot] = slot < links.size() ? LinkSpan(links[slot]) : LinkSpan();
}

// Constant-initialised: no guard on the path of LinksAt.
constinit const std::vector<Tarv_Channel*> TarvChannelState::kNoLinks;

// Flattens the slots into child positions. An unlinked single slot, a list slot with links a and
// b, and a single slot linked to c give null, a, b, c. Needs one links entry per slot, which the
// slot setters and copies keep up.
void TarvChannelState::DeriveChildren()
{
    childrenStale = false;
    children.clear();
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if (slots[slot].fixedIndex == -1)
            children.insert(children.end(), links[slot].begin(), links[slot].end());
        else
            children.push_back(links[slot].empty() ? nullptr : links[slot].front());
    }
}

ChannelType::ChannelType() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

// A record left at its defaults describes a list slot, as fixedIndex -1 is what DeriveChildren
// tests for, with the wildcard as both its type and base type.
ChildCreation::ChildCreation()
    : fixedIndex(-1), switchA(0), switchB(0), label{}, extraTypeId{}, extraWord(0), creationMode(1)
{
    type.typeId = kWildcardTypeId;
    type.baseTypeId = kWildcardTypeId;
}

DllInterface::~DllInterface() = default;

Tarv_Channel::Tarv_Channel() : debugOutputs(&hostOutputs), hostState(new TarvChannelState) {}

// The copy takes type, name and slot declarations into a state of its own, but starts with nothing
// linked. The counters and cycle marks start afresh too.
Tarv_Channel::Tarv_Channel(const Tarv_Channel& other)
    : DllInterface(other), debugOutputs(&hostOutputs), hostState(new TarvChannelState)
{
    hostState->type = other.hostState->type;
    std::memcpy(hostState->name, other.hostState->name, sizeof hostState->name);
    hostState->slots = other.hostState->slots;
    hostState->links.assign(hostState->slots.size(), {});
    hostState->LinksChanged();
}

Tarv_Channel& Tarv_Channel::operator=(const Tarv_Channel& other)
{
    // Without this test, assigning a channel to itself would drop its links below.
    if (this == &other) return *this;
    hostState->type = other.hostState->type;
    std::memcpy(hostState->name, other.hostState->name, sizeof hostState->name);
    hostState->slots = other.hostState->slots;
    hostState->links.assign(hostState->slots.size(), {});
    hostState->LinksChanged();
    return *this;
}

Tarv_Channel::~Tarv_Channel() { delete hostState; }

void Tarv_Channel::CallChannel() { vantrel::MarkEvaluated(*this); }
void Tarv_Channel::OneTimeInitialize() {}
void Tarv_Channel::DoEvent(std::int32_t) {}
const ChannelType* Tarv_Channel::GetChannelType() { return &hostState->type; }
void Tarv_Channel::SetChannelInterfaceType(std::int32_t) {}
Tarv_Channel* Tarv_Channel::GetChannelFromChannel() { return nullptr; }
std::uint32_t Tarv_Channel::GetTimeStamp() { return 0; }
void Tarv_Channel::SetTimeStamp(std::uint32_t) {}
void Tarv_Channel::DoDependencyInit(Tarv_List*) {}
bool Tarv_Channel::CheckIndexNrRemoval(std::int32_t) { return false; }
Tarv_Channel* Tarv_Channel::GetInternalChild(std::int32_t) { return nullptr; }
bool Tarv_Channel::CheckPublicChannelInstanceRemoval(Tarv_Channel*) { return false; }
void Tarv_Channel::AddMetaData(const char*, const char*) {}
void Tarv_Channel::SetChannelGroup(Tarv_ChannelGroup*) {}
void* Tarv_Channel::GetFeedbackClass() { return nullptr; }
void Tarv_Channel::SetContextRenderCountName(const char*) {}
const char* Tarv_Channel::GetContextRenderCountName() { return nullptr; }

void Tarv_Channel::SetChannelName(const char* name)
{
    CopyText(hostState->name, sizeof hostState->name, name);
}

const char* Tarv_Channel::GetChannelName() const { return hostState->name; }

// Starts the declarations over: every slot becomes a default record and all existing links are
// dropped. A negative count is taken as 0.
void Tarv_Channel::SetChildCreationCount(int count)
{
    std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    hostState->slots.assign(n, ChildCreation());
    hostState->links.assign(n, {});
    hostState->LinksChanged();
}

// Declares one slot and keeps the links already made. Declaring slot 3 on a channel with one slot
// also creates slots 1 and 2 as default records. A negative slot is ignored.
void Tarv_Channel::SetChildCreateType(ChildCreation record, int slot)
{
    if (slot < 0) return;
    auto index = static_cast<std::size_t>(slot);
    if (index >= hostState->slots.size()) {
        hostState->slots.resize(index + 1);
        hostState->links.resize(index + 1);
    }
    hostState->slots[index] = record;
    hostState->LinksChanged();
}

Tarv_Channel* Tarv_Channel::GetChild(int i) const
{
    if (!vantrel::SpendCycleWork()) return nullptr;
    const auto& children = hostState->Children();
    return i >= 0 && static_cast<std::size_t>(i) < children.size() ? children[static_cast<std::size_t>(i)]
                                                                   : nullptr;
}

Tarv_Channel* Tarv_Channel::GetChildFromLinkPosition(int slot, int n) const
{
    if (!vantrel::SpendCycleWork()) return nullptr;
    return hostState->LinkAt(slot, n);
}

// True on the first call in a cycle, false on later ones until the clock advances. The stored
// cycle starts at 0 and the clock at 1, so a new channel's first call gives true.
bool Tarv_Channel::CheckRenderCount()
{
    std::uint64_t cycle = vantrel::CurrentCycle();
    if (hostState->renderCheckedCycle == cycle) return false;
    hostState->renderCheckedCycle = cycle;
    return true;
}

void Tarv_Channel::AddDLLDepend(const char* file, Tarv_List* list)
{
    if (list) list->files.emplace_back(file ? file : "");
}

Quen_FloatChannel::Quen_FloatChannel() : currentValue(0.0f)
{
    // Six bytes: the five letters and the closing zero.
    std::memcpy(hostState->type.name, "Value", 6);
    hostState->type.typeId = kValueTypeId;
    hostState->type.baseTypeId = kValueTypeId;
}

Quen_FloatChannel::Quen_FloatChannel(const Quen_FloatChannel& other)
    : Tarv_Channel(other), currentValue(other.currentValue)
{
}

Quen_FloatChannel& Quen_FloatChannel::operator=(const Quen_FloatChannel& other)
{
    Tarv_Channel::operator=(other);
    currentValue = other.currentValue;
    return *this;
}

Quen_FloatChannel::~Quen_FloatChannel() = default;

void Quen_FloatChannel::CallChannel()
{
    // Not through vantrel::Evaluate, which tells float channels by their type:
    // a module may give its class a base type other than Value.
    vantrel::MarkEvaluated(*this);
    vantrel::GuardedGetFloat(*this);
}

// Hands back the stored value without computing anything. Where a derived class overrides it, a
// call qualified with Quen_FloatChannel:: still reads that value.
float Quen_FloatChannel::GetFloat() { return currentValue; }
float Quen_FloatChannel::GetOldFloat() { return 0.0f; }
void Quen_FloatChannel::SetFloat(float value) { currentValue = value; }
float Quen_FloatChannel::GetDefaultFloat() { return 0.0f; }
void Quen_FloatChannel::SetDefaultFloat(float) {}
std::int32_t Quen_FloatChannel::GetDefaultFloatSetting() { return 0; }
void Quen_FloatChannel::SetDefaultFloatSetting(std::int32_t) {}
