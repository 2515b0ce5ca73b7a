/*
 * Edits and reads the links that a parent's host state keeps per slot. Link checks the slot index
 * and then the type before it touches anything, so a refusal leaves the links as they were. The
 * `slots` and `links` vectors run in parallel: one index selects a declaration and the channels
 * linked there.
 */
#include "links.h"

#include "channel_state.h"

namespace vantrel {
namespace {

// Whether a slot declared for `slotType` takes a channel of `channelType`: the
// slot's type is the wildcard, or the channel's type, or its base type.
bool SlotTakes(const ChannelType& slotType, const ChannelType& channelType)
{
    // The test goes one way: a Value slot takes a channel whose base type is Value, but a slot of
    // a derived type refuses a plain Value channel.
    return slotType.typeId == kWildcardTypeId || slotType.typeId == channelType.typeId ||
           slotType.typeId == channelType.baseTypeId;
}

}  // namespace

bool Link(Tarv_Channel& parent, int slot, Tarv_Channel& child, std::string* error)
{
    TarvChannelState& state = *parent.hostState;
    if (slot < 0 || slot >= SlotCount(parent)) {
        if (error)
            *error = std::string(parent.GetChannelName()) + " has no slot " + std::to_string(slot) +
                     (SlotCount(parent) == 0
                          ? " (it has none)"
                          : " (its slots are 0 to " + std::to_string(SlotCount(parent) - 1) + ")");
        return false;
    }
    const ChildCreation& declared = state.slots[static_cast<std::size_t>(slot)];
    const ChannelType& childType = child.hostState->type;
    if (!SlotTakes(declared.type, childType)) {
        if (error)
            *error = std::string(parent.GetChannelName()) + " slot " + std::to_string(slot) + " (\"" +
                     declared.label + "\") takes " + declared.type.name + ", not " + childType.name;
        return false;
    }
    auto& links = state.links[static_cast<std::size_t>(slot)];
    // A fixedIndex of -1 marks a list slot, which keeps its links; the same child can be appended
    // twice.
    if (declared.fixedIndex != -1) links.clear();
    links.push_back(&child);
    // Every edit of links must be reported here, since MonitorChannel keeps the pointers it read
    // until linkChanges differs.
    state.LinksChanged();
    return true;
}

void UnlinkAll(Tarv_Channel& channel)
{
    for (auto& links : channel.hostState->links) links.clear();
    channel.hostState->LinksChanged();
}

int SlotCount(const Tarv_Channel& channel) { return static_cast<int>(channel.hostState->slots.size()); }

const ChildCreation* SlotDeclaration(const Tarv_Channel& channel, int slot)
{
    if (slot < 0 || slot >= SlotCount(channel)) return nullptr;
    return &channel.hostState->slots[static_cast<std::size_t>(slot)];
}

int LinkCount(const Tarv_Channel& channel, int slot)
{
    // An unknown slot counts as having no links.
    if (slot < 0 || slot >= SlotCount(channel)) return 0;
    return static_cast<int>(channel.hostState->links[static_cast<std::size_t>(slot)].size());
}

}  // namespace vantrel
