// The base classes' services in the small host: names, slots, links as the
// channel sees them, the render check, the current value and the defaults of
// every slot of the table.
#include "channel_state.h"
#include "small_host.h"

#include <string.h>

namespace {

// Backs each channel with a heap-allocated TarvChannelState holding its type, name, declared slots
// and links, while all channels share one set of debug outputs and one cycle number. A slot has to
// be declared before VantrelLink can fill it; its links are then read back by flat position or by
// slot and position. Declaring slots again or assigning a channel empties the links concerned, so
// linking comes last.
TarvDebugOutputs hostOutputs;
// Starts at 1 because a new channel's renderCheckedCycle is 0, so its first CheckRenderCount says
// true.
uint32_t currentCycle = 1;

// Cuts text that does not fit: 100 characters into an 80-byte name leave 79 and the zero. Null
// gives an empty string. The capacity must be at least 1, or capacity - 1 wraps around.
void CopyText(char* target, size_t capacity, const char* text)
{
    size_t n = text ? strlen(text) : 0;
    if (n > capacity - 1) n = capacity - 1;
    memcpy(target, text ? text : "", n);
    target[n] = '\0';
}

// A child fits by its own type or its base type, so one with baseTypeId kValueTypeId fits a Value
// slot whatever its typeId.
bool Takes(const ChildCreation& slot, const ChannelType& type)
{
    return slot.type.typeId == kWildcardTypeId || slot.type.typeId == type.typeId ||
           slot.type.typeId == type.baseTypeId;
}

}  // namespace

ChannelType::ChannelType() { memset(static_cast<void*>(this), 0, sizeof *this); }

// An undescribed slot is a list (fixedIndex -1) that takes any type.
ChildCreation::ChildCreation()
    : fixedIndex(-1), switchA(0), switchB(0), label{}, extraTypeId{}, extraWord(0), creationMode(1)
{
    type.typeId = kWildcardTypeId;
    type.baseTypeId = kWildcardTypeId;
}

DllInterface::~DllInterface() = default;

Tarv_Channel::Tarv_Channel() : debugOutputs(&hostOutputs), hostState(new TarvChannelState) {}

// The state must exist before the assignment, which writes through hostState.
Tarv_Channel::Tarv_Channel(const Tarv_Channel& other)
    : DllInterface(other), debugOutputs(&hostOutputs), hostState(new TarvChannelState)
{
    *this = other;
}

// The type, the name and the slots; not the links.
Tarv_Channel& Tarv_Channel::operator=(const Tarv_Channel& other)
{
    if (this == &other) return *this;
    hostState->type = other.hostState->type;
    memcpy(hostState->name, other.hostState->name, sizeof hostState->name);
    memcpy(hostState->slots, other.hostState->slots, sizeof hostState->slots);
    hostState->slotCount = other.hostState->slotCount;
    // Zero counts are enough to drop the links: stale pointers stay in the array, but every reader
    // stops at the count.
    memset(hostState->linkCount, 0, sizeof hostState->linkCount);
    return *this;
}

// Frees the bookkeeping only; linked children are not owned and are left alone.
Tarv_Channel::~Tarv_Channel() { delete hostState; }

void Tarv_Channel::CallChannel() {}
void Tarv_Channel::OneTimeInitialize() {}
void Tarv_Channel::DoEvent(int32_t) {}
const ChannelType* Tarv_Channel::GetChannelType() { return &hostState->type; }
void Tarv_Channel::SetChannelInterfaceType(int32_t) {}
Tarv_Channel* Tarv_Channel::GetChannelFromChannel() { return nullptr; }
uint32_t Tarv_Channel::GetTimeStamp() { return 0; }
void Tarv_Channel::SetTimeStamp(uint32_t) {}
void Tarv_Channel::DoDependencyInit(Tarv_List*) {}
bool Tarv_Channel::CheckIndexNrRemoval(int32_t) { return false; }
Tarv_Channel* Tarv_Channel::GetInternalChild(int32_t) { return nullptr; }
bool Tarv_Channel::CheckPublicChannelInstanceRemoval(Tarv_Channel*) { return false; }
void Tarv_Channel::AddMetaData(const char*, const char*) {}
void Tarv_Channel::SetChannelGroup(Tarv_ChannelGroup*) {}
void* Tarv_Channel::GetFeedbackClass() { return nullptr; }
void Tarv_Channel::SetContextRenderCountName(const char*) {}
const char* Tarv_Channel::GetContextRenderCountName() { return nullptr; }

bool Tarv_Channel::SaveChannel(TarvFileSaver& saver)
{
    CopyText(saver.name, sizeof saver.name, hostState->name);
    return true;
}

// Only the name is restored. A loader without one is refused and the channel keeps its name.
bool Tarv_Channel::LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup*)
{
    if (!loader.name) return false;
    SetChannelName(loader.name);
    return true;
}

void Tarv_Channel::SetChannelName(const char* name)
{
    CopyText(hostState->name, sizeof hostState->name, name);
}

const char* Tarv_Channel::GetChannelName() const { return hostState->name; }

void Tarv_Channel::SetChildCreationCount(int count)
{
    // Clamped to the fixed arrays: -1 becomes 0 and 20 becomes 16.
    hostState->slotCount = count < 0                          ? 0
                           : count > TarvChannelState::kSlots ? TarvChannelState::kSlots
                                                              : count;
    // Every slot loses its links, but the slot records stay as they were.
    memset(hostState->linkCount, 0, sizeof hostState->linkCount);
}

void Tarv_Channel::SetChildCreateType(ChildCreation record, int slot)
{
    if (slot < 0 || slot >= TarvChannelState::kSlots) return;
    hostState->slots[slot] = record;
    // Declaring slot 5 while the count is 3 raises it to 6; slots 3 and 4 then count too, with
    // whatever records they hold.
    if (slot >= hostState->slotCount) hostState->slotCount = slot + 1;
    hostState->linkCount[slot] = 0;
}

// Example: a single slot, a list slot with two links, then another single slot. Position 3 becomes
// 2 after the first slot and 0 after the list, so it names the last slot's child, or null if that
// slot is empty.
Tarv_Channel* Tarv_Channel::GetChild(int i) const
{
    // A single slot is one position, a list slot one position per link.
    for (int slot = 0; slot < hostState->slotCount && i >= 0; ++slot) {
        const int links = hostState->linkCount[slot];
        if (hostState->slots[slot].fixedIndex != -1) {
            if (i == 0) return links > 0 ? hostState->links[slot][0] : nullptr;
            // An empty single slot still uses up its position, whereas an empty list slot uses
            // none.
            --i;
        } else {
            if (i < links) return hostState->links[slot][i];
            i -= links;
        }
    }
    return nullptr;
}

Tarv_Channel* Tarv_Channel::GetChildFromLinkPosition(int slot, int n) const
{
    if (slot < 0 || slot >= hostState->slotCount || n < 0 || n >= hostState->linkCount[slot]) return nullptr;
    return hostState->links[slot][n];
}

// True once per channel and cycle: the first call records the cycle, and later calls say false
// until VantrelNextCycle.
bool Tarv_Channel::CheckRenderCount()
{
    if (hostState->renderCheckedCycle == currentCycle) return false;
    hostState->renderCheckedCycle = currentCycle;
    return true;
}

void Tarv_Channel::AddDLLDepend(const char* file, Tarv_List* list)
{
    // A missing or full list drops the name silently.
    if (!list || list->count >= Tarv_List::kCapacity) return;
    CopyText(list->files[list->count], sizeof list->files[0], file);
    ++list->count;
}

Quen_FloatChannel::Quen_FloatChannel() : currentValue(0.0f)
{
    // Six bytes are the five letters and the closing zero.
    memcpy(hostState->type.name, "Value", 6);
    hostState->type.typeId = kValueTypeId;
    hostState->type.baseTypeId = kValueTypeId;
}

// The type arrives with the base class's copy, so it is not set again here.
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

// GetFloat is virtual, so a derived channel's own evaluation runs here and its result is
// discarded.
void Quen_FloatChannel::CallChannel() { GetFloat(); }
// A qualified call to this version reads the stored value without running a derived channel's
// evaluation.
float Quen_FloatChannel::GetFloat() { return currentValue; }
float Quen_FloatChannel::GetOldFloat() { return 0.0f; }
void Quen_FloatChannel::SetFloat(float value) { currentValue = value; }
float Quen_FloatChannel::GetDefaultFloat() { return 0.0f; }
void Quen_FloatChannel::SetDefaultFloat(float) {}
int32_t Quen_FloatChannel::GetDefaultFloatSetting() { return 0; }
void Quen_FloatChannel::SetDefaultFloatSetting(int32_t) {}

int VantrelLink(Tarv_Channel* parent, int slot, Tarv_Channel* child)
{
    if (!parent || !child) return 0;
    TarvChannelState& state = *parent->hostState;
    if (slot < 0 || slot >= state.slotCount) return 0;
    if (!Takes(state.slots[slot], *child->GetChannelType())) return 0;
    const bool list = state.slots[slot].fixedIndex == -1;
    // Emptying a single slot first makes the append below a replacement, and keeps the capacity
    // check from refusing it. The type check comes earlier, so a refused child leaves the old link
    // in place.
    if (!list) state.linkCount[slot] = 0;
    // A list slot takes 16 links; the 17th is refused.
    if (state.linkCount[slot] >= TarvChannelState::kLinksPerSlot) return 0;
    state.links[slot][state.linkCount[slot]++] = child;
    return 1;
}

void VantrelNextCycle() { ++currentCycle; }
