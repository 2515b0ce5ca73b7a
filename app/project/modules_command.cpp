/*
 * Resolves the plug-in folder, lists its modules on stdout and names the failures on stderr,
 * holding the log while instances exist.
 */
#include "modules_command.h"

#include "log_printer.h"
#include "module_listing.h"
#include "tree_options.h"
#include "user_error.h"

#include <cstdio>

namespace vantrel::app {

int ModulesCommand(const ModulesOptions& options)
{
    std::string error;
    const std::string dir = PluginDir(options.pluginDir, &error);
    if (dir.empty()) {
        ShowError(error);
        return 1;
    }
    // Instances are made only to read their slots: their lines are not shown.
    LogPrinter log(stderr, true);
    log.Hold();
    std::vector<ModuleInfo> modules;
    std::vector<UnloadableFile> unloadable;
    bool read = FindModules(dir, modules, unloadable, &error);
    log.Discard();
    // A folder with nothing but unloadable files passes this test, so they are named one by one
    // below.
    if (!read || (modules.empty() && unloadable.empty())) {
        if (read) error = "no modules in " + dir;
        ShowError(error);
        return 1;
    }
    PrintModules(stdout, modules);
    // Flushed so that the listing comes before the errors when both streams share a terminal.
    std::fflush(stdout);
    for (const UnloadableFile& file : unloadable)
        ShowError(file.file + " could not be loaded: " + file.reason +
                  "; it is not listed (remove it from the plug-in folder, or rebuild it)");
    // A partial listing still exits with 1.
    return unloadable.empty() ? 0 : 1;
}

}  // namespace vantrel::app
