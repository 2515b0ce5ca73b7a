// The part of a message's line that shows what was sent, where the tree got
// something else:
//   text  /big ,i 16777216 (sent 16777217)
//         NOT UNDERSTOOD ,ifTs 3 0.5 "x" (received /mix ,ifTs 3 0.5 true "x": <hint>)
//         /info  (received /info without a type tag string, then 00 00 00 01: <hint>)
//   json  ,"received":{"address":"/mix","types":",ifTs","args":[3,0.5,true,"x"],"hint":"..."}
//         with "misread":k when the tree's values from its k-th (from 0) on
//         are read from the wrong bytes, "fault" when the bytes stop making
//         sense, "bytes" (hex) for a message without a type tag string.
#pragma once

#include "line_writer.h"
#include "output_format.h"
#include "sent_difference.h"
#include "sent_message.h"

namespace vantrel::app {

// Appends nothing when the two do not differ.
void AppendSentPart(LineWriter& out, const SentMessage& sent, const SentDifference& difference,
                    OutputStyle style);

// What to change at the sender so that the tree gets the message whole.
void AppendSentHint(LineWriter& out, const SentMessage& sent, const SentDifference& difference);

}  // namespace vantrel::app
