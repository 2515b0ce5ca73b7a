// Linking channels to child slots, checked against the slot's declared type.
#pragma once

#include "host_channel.h"

#include <string>

namespace vantrel {

// Links `child` at `slot` of `parent`: a list slot appends, a single slot
// replaces what it held. Refused with a reason naming the slot and both types
// when the slot does not exist or does not take the child's type.
bool Link(Tarv_Channel& parent, int slot, Tarv_Channel& child, std::string* error);

// Removes every link that `channel` holds.
void UnlinkAll(Tarv_Channel& channel);

// The declared slots of a channel, by slot index (null past the end).
int SlotCount(const Tarv_Channel& channel);
const ChildCreation* SlotDeclaration(const Tarv_Channel& channel, int slot);
int LinkCount(const Tarv_Channel& channel, int slot);

}  // namespace vantrel
