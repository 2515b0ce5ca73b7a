// The host's own bookkeeping of one channel, behind Tarv_Channel::hostState.
#pragma once

#include "host_channel.h"

#include <cstdint>
#include <vector>

struct TarvChannelState {
    ChannelType type;                              // what the channel is
    char name[80] = {};
    std::vector<ChildCreation> slots;              // declared slots, by slot index
    std::vector<std::vector<Tarv_Channel*>> links; // linked channels, by slot index
    std::uint64_t renderCheckedCycle = 0;          // last cycle CheckRenderCount said true
    std::uint64_t evaluatedCycle = 0;              // last cycle anyone evaluated the channel
    bool beingEvaluated = false;                   // inside its GetFloat, called by the host
};
