// vantrel run: loads the plug-ins, builds the default tree and shows on
// stdout every message that arrives; the plug-ins' lines go to stderr.
#include "default_tree.h"
#include "event_printer.h"
#include "log_printer.h"
#include "options.h"
#include "run_loop.h"
#include "stop_signal.h"

#include "module_loader.h"

#include <cstdio>

using namespace vantrel::app;

int main(int argc, char** argv)
{
    RunOptions options;
    int exitCode = ParseOptions(argc, argv, options);
    if (exitCode >= 0) return exitCode;

    InstallStopHandlers();
    // Declared before the tree: the receiver's destructor still writes lines.
    LogPrinter log(stderr, options.quiet);
    EventPrinter printer(stdout, options.json ? OutputStyle::Json : OutputStyle::Text);
    {
        vantrel::Tree tree(options.pluginDir.empty() ? vantrel::DefaultPluginDir() : options.pluginDir);
        std::string error;
        if (!BuildDefaultTree(tree, {options.ip, options.port, options.mode}, &error)) {
            std::fprintf(stderr, "vantrel: %s\n", error.c_str());
            return 1;
        }
        printer.Attach(tree);
        RunLoop(tree.TheCycle(), printer, {options.rate, options.cycles, options.seconds});
    }
    std::fflush(stdout);
    return 0;
}
