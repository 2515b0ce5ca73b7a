// `vantrel run`: the default tree, or a project's, run until bounded or
// stopped, with every message shown as it arrives.
#pragma once

#include "run_options.h"

namespace vantrel::app {

// Builds the default tree, or the tree of options.projectFile with --ip,
// --port and --mode applied to its first receiver, and runs it until bounded
// or stopped. Returns the exit code; a project file that is refused: one
// line on stderr, exit 2.
int RunCommand(const RunOptions& options);

}  // namespace vantrel::app
