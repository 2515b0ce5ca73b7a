// The options of `vantrel save`.
#pragma once

#include "tree_options.h"

#include <string>

namespace vantrel::app {

struct SaveOptions : TreeOptions {
    std::string saveFile;  // where the default tree goes
};

}  // namespace vantrel::app
