// `vantrel modules`: the modules of the plug-in folder with their slots.
#pragma once

#include "modules_options.h"

namespace vantrel::app {

// Lists the modules of the plug-in folder on stdout. Returns the exit code.
int ModulesCommand(const ModulesOptions& options);

}  // namespace vantrel::app
