#include "tree_options.h"

#include "module_loader.h"

namespace vantrel::app {

std::string PluginDir(const std::string& pluginDir)
{
    return pluginDir.empty() ? DefaultPluginDir() : pluginDir;
}

}  // namespace vantrel::app
