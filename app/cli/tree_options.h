// The options that build the default tree (`run` and `save`), and the
// plug-in folder (every command that loads modules).
#pragma once

#include <string>

namespace vantrel::app {

struct TreeOptions {
    std::string ip = "0.0.0.0";
    int port = 5000;
    int mode = 4;
    // Which of --ip, --port and --mode were given: a project file keeps its
    // own values for the others.
    struct {
        bool ip = false;
        bool port = false;
        bool mode = false;
    } given;
    std::string pluginDir;  // empty: the first folder of the program's that holds plug-ins
};

// The plug-in folder `pluginDir` names, or else the first of the program's
// own (beside it, then ../lib/vantrel) that holds a plug-in; empty, with
// the folders looked in named in `error`, when none does.
std::string PluginDir(const std::string& pluginDir, std::string* error);

}  // namespace vantrel::app
