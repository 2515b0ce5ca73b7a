// Evaluating a channel as the host does, and the host's own mark of it.
#pragma once

#include "host_channel.h"

namespace vantrel {

// Marks the channel as evaluated in the current cycle.
void MarkEvaluated(Tarv_Channel& channel);

// Whether anyone evaluated the channel in the current cycle.
bool EvaluatedThisCycle(const Tarv_Channel& channel);

// Marks the channel and evaluates it: GetFloat's result for a float channel,
// CallChannel and 0 for any other.
float Evaluate(Tarv_Channel& channel);

// The host's call of a float channel's GetFloat. A channel reached again
// while it is being evaluated (a loop of links) is not evaluated again: the
// call writes one line and gives its current value, so no loop can recurse.
float GuardedGetFloat(Quen_FloatChannel& channel);

}  // namespace vantrel
