#include "save_command.h"

#include "default_tree.h"
#include "log_printer.h"
#include "user_error.h"

#include "project_file.h"

#include <cstdio>

namespace vantrel::app {

int SaveCommand(const SaveOptions& options)
{
    std::string error;
    const std::string pluginDir = PluginDir(options.pluginDir, &error);
    if (pluginDir.empty()) {
        ShowError(error);
        return 1;
    }
    // The tree is made only to be written: its channels' lines are not shown.
    LogPrinter log(stderr, true);
    log.Hold();
    bool saved = false;
    {
        Tree tree(pluginDir);
        saved = BuildDefaultTree(tree, {options.ip, options.port, options.mode}, &error) &&
                SaveProjectFile(tree, options.saveFile, &error);
    }
    log.Discard();
    if (saved) return 0;
    ShowError(error);
    return 1;
}

}  // namespace vantrel::app
