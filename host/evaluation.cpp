#include "evaluation.h"

#include "channel_state.h"
#include "cycle_clock.h"
#include "cycle_work.h"

namespace vantrel {
namespace {

// True when the channel's type or base type is Value: it is a Quen_FloatChannel.
bool IsFloatChannel(Tarv_Channel& channel)
{
    const ChannelType& type = channel.hostState->type;
    return type.typeId == kValueTypeId || type.baseTypeId == kValueTypeId;
}

}  // namespace

void MarkEvaluated(Tarv_Channel& channel) { channel.hostState->evaluatedCycle = CurrentCycle(); }

bool EvaluatedThisCycle(const Tarv_Channel& channel)
{
    return channel.hostState->evaluatedCycle == CurrentCycle();
}

float Evaluate(Tarv_Channel& channel)
{
    MarkEvaluated(channel);
    // The cast is unchecked; IsFloatChannel's look at the type ids is what justifies it.
    if (IsFloatChannel(channel)) return GuardedGetFloat(static_cast<Quen_FloatChannel&>(channel));
    channel.CallChannel();
    return 0.0f;
}

float GuardedGetFloat(Quen_FloatChannel& channel)
{
    TarvChannelState& state = *channel.hostState;
    if (state.beingEvaluated) {
        channel.debugOutputs->warningOut.ShowDebugMessage(
            "host: a loop of links called a channel again while it was being evaluated; the call "
            "gave its current value (remove a link of the loop): ",
            channel.GetChannelName());
        return channel.Quen_FloatChannel::GetFloat();
    }
    if (!SpendCycleWork()) return channel.Quen_FloatChannel::GetFloat();
    state.beingEvaluated = true;
    float result = channel.GetFloat();
    state.beingEvaluated = false;
    return result;
}

}  // namespace vantrel
