// `vantrel save FILE`: the default tree written as a project file.
#pragma once

#include "save_options.h"

namespace vantrel::app {

// Writes the default tree, as the options shape it, to options.saveFile.
// Returns the exit code.
int SaveCommand(const SaveOptions& options);

}  // namespace vantrel::app
