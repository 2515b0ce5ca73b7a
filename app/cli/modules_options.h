// The options of `vantrel modules`.
#pragma once

#include <string>

namespace vantrel::app {

struct ModulesOptions {
    std::string pluginDir;  // empty: the plug-in folder beside the program
};

}  // namespace vantrel::app
