// Where what the tree got from a message differs from what was sent: the
// decoder reads i, f and s into 32-bit floats and texts, and after a tag it
// does not read it takes the next values from the wrong bytes.
#pragma once

#include "monitor.h"
#include "sent_message.h"

namespace vantrel::app {

struct SentDifference {
    bool differs = false;
    // All that differs is integers beyond 2^24, which the float rounds.
    bool integersRounded = false;
    // The tree's first argument that is not what was sent in its place: read
    // from the wrong bytes; -1 when there is none.
    int misreadFrom = -1;
};

// Compares the decoder's report with the message as read from its bytes.
SentDifference CompareSent(const MonitorReport& report, const SentMessage& sent);

// Whether the float the tree holds for the integer is not the integer: a
// float holds it exactly when it is 24 significant bits followed by zeros.
// Counted in whole numbers, so that no excess precision (x87) can hide it.
inline bool RoundedByFloat(std::int64_t value)
{
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    while (magnitude > 0xFFFFFFu && (magnitude & 1u) == 0) magnitude >>= 1;
    return magnitude > 0xFFFFFFu;
}

// The integer as the tree's 32-bit float holds it, rounded to a float even
// where the processor computes with more (x87).
inline float AsTreeFloat(std::int64_t value)
{
    volatile float rounded = static_cast<float>(value);
    return rounded;
}

}  // namespace vantrel::app
