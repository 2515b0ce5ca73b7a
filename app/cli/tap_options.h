// The options of `vantrel tap`: those of run's that watch, the port and the
// interface; it takes no project, --ip, --mode or --keep-going.
#pragma once

#include "run_options.h"

#include <string>

namespace vantrel::app {

struct TapOptions : RunOptions {
    std::string interface = "any";  // every interface, loopback included
};

}  // namespace vantrel::app
