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
    std::string pluginDir;  // empty: the plug-in folder beside the program
};

// The plug-in folder `pluginDir` names, or the one beside the program.
std::string PluginDir(const std::string& pluginDir);

}  // namespace vantrel::app
