// The options of `vantrel modules`.
#pragma once

#include <string>

namespace vantrel::app {

struct ModulesOptions {
    std::string pluginDir;  // empty: the first folder of the program's that holds plug-ins
};

}  // namespace vantrel::app
