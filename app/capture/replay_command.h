// `vantrel replay FILE`: the UDP datagrams of a capture sent again.
#pragma once

#include "replay_options.h"

namespace vantrel::app {

// Sends the UDP datagrams of options.captureFile with their recorded gaps,
// then one line with the account. Returns the exit code; a file that cannot
// be replayed: one line on stderr, exit 2.
int ReplayCommand(const ReplayOptions& options);

}  // namespace vantrel::app
