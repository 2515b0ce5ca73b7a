// What to tell the sender of a message whose type tags the decoder does not read.
#pragma once

#include "line_writer.h"

namespace vantrel::app {

// Appends "the decoder reads i, f and s only; send the toggle as a float":
// the second part names what to send instead of the first tag (after the
// leading ',') that is not i, f or s, and is left out when that tag is not
// one of OSC's.
void AppendDecoderHint(LineWriter& out, const char* typeTags);

}  // namespace vantrel::app
