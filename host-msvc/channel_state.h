// The small host's bookkeeping of one channel, behind Tarv_Channel::hostState:
// fixed capacities, enough for the plug-ins' slots and a test's links.
#pragma once

#include "host_channel.h"

#include <stdint.h>

struct TarvChannelState {
    static const int kSlots = 16;
    static const int kLinksPerSlot = 16;

    ChannelType type;
    char name[80] = {};
    ChildCreation slots[kSlots];
    int slotCount = 0;
    Tarv_Channel* links[kSlots][kLinksPerSlot] = {};
    int linkCount[kSlots] = {};
    uint32_t renderCheckedCycle = 0;  // the last cycle CheckRenderCount said true
};
