#include "tree_options.h"

#include "module_loader.h"

namespace vantrel::app {

std::string PluginDir(const std::string& pluginDir, std::string* error)
{
    if (!pluginDir.empty()) return pluginDir;
    std::string found = FindPluginDir(error);
    if (found.empty() && error) *error += " (give their folder with --plugins DIR)";
    return found;
}

}  // namespace vantrel::app
