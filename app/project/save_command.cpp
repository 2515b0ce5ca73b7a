#include "save_command.h"

#include "default_tree.h"
#include "log_printer.h"
#include "user_error.h"

#include "project_file.h"

#include <cstdio>

namespace vantrel::app {

int SaveCommand(const SaveOptions& options)
{
    // The tree is made only to be written: its channels' lines are not shown.
    LogPrinter log(stderr, true);
    log.Hold();
    std::string error;
    bool saved = false;
    {
        Tree tree(PluginDir(options.pluginDir));
        saved = BuildDefaultTree(tree, {options.ip, options.port, options.mode}, &error) &&
                SaveProjectFile(tree, options.saveFile, &error);
    }
    log.Discard();
    if (saved) return 0;
    ShowError(error);
    return 1;
}

}  // namespace vantrel::app
