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

// Whether the float the tree holds for the integer is not the integer.
inline bool RoundedByFloat(std::int64_t value)
{
    return static_cast<std::int64_t>(static_cast<double>(static_cast<float>(value))) != value;
}

}  // namespace vantrel::app
