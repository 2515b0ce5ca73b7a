// `vantrel tap`: what is sent to a port another program owns, from a live
// capture, through the tree and lines of `vantrel run` (Linux).
#pragma once

#include "tap_options.h"

namespace vantrel::app {

// Opens the capture of options.port on options.interface, gives up the
// privileges it needed, and runs the default tree on what it captures until
// bounded or stopped. Returns the exit code: 1 without the right to capture,
// 2 for an interface that does not exist.
int TapCommand(const TapOptions& options);

}  // namespace vantrel::app
