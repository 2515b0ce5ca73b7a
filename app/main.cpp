// vantrel: runs the default tree or a project's tree and shows on stdout every
// message that arrives (the plug-ins' lines go to stderr); saves the default
// tree as a project file; lists the modules of the plug-in folder.
#include "commands.h"
#include "options.h"

using namespace vantrel::app;

int main(int argc, char** argv)
{
    RunOptions options;
    int exitCode = ParseOptions(argc, argv, options);
    if (exitCode >= 0) return exitCode;
    switch (options.command) {
    case Command::Save: return SaveCommand(options);
    case Command::Modules: return ModulesCommand(options);
#if VANTREL_RECORDING
    case Command::Replay: return ReplayCommand(options);
#else
    case Command::Replay: break;  // not offered on this platform
#endif
    case Command::Run: break;
    }
    return RunCommand(options);
}
