#include "commands.h"

#include "log_printer.h"
#include "module_listing.h"

#include <cstdio>

namespace vantrel::app {

int ModulesCommand(const RunOptions& options)
{
    // Instances are made only to read their slots: their lines are not shown.
    LogPrinter log(stderr, true);
    log.Hold();
    const std::string dir = PluginDir(options);
    std::vector<ModuleInfo> modules;
    std::string error;
    bool read = FindModules(dir, modules, &error);
    log.Discard();
    if (!read || modules.empty()) {
        if (read) error = "no modules in " + dir;
        ShowError(error);
        return 1;
    }
    PrintModules(stdout, modules);
    return 0;
}

}  // namespace vantrel::app
