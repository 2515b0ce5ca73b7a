#include "evaluation.h"

#include "channel_state.h"
#include "cycle_clock.h"

namespace vantrel {
namespace {

// True when the channel's type or base type is Value: it is a Quen_FloatChannel.
bool IsFloatChannel(Tarv_Channel& channel)
{
    const ChannelType& type = channel.hostState->type;
    return type.typeId == kValueTypeId || type.baseTypeId == kValueTypeId;
}

}  // namespace

void MarkEvaluated(Tarv_Channel& channel)
{
    channel.hostState->evaluatedCycle = CurrentCycle();
}

bool EvaluatedThisCycle(const Tarv_Channel& channel)
{
    return channel.hostState->evaluatedCycle == CurrentCycle();
}

float Evaluate(Tarv_Channel& channel)
{
    MarkEvaluated(channel);
    if (IsFloatChannel(channel)) return static_cast<Quen_FloatChannel&>(channel).GetFloat();
    channel.CallChannel();
    return 0.0f;
}

}  // namespace vantrel
