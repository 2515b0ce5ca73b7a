// vantrel: runs the default tree or a project's tree and shows on stdout every
// message that arrives (the plug-ins' lines go to stderr); saves the default
// tree as a project file; lists the modules of the plug-in folder; replays a
// capture.
#include "command_line.h"
#include "modules_command.h"
#include "run_command.h"
#include "save_command.h"
#include "stop_signal.h"
#if VANTREL_RECORDING
#include "replay_command.h"
#endif

using namespace vantrel::app;

int main(int argc, char** argv)
{
    CommandLine line;
    int exitCode = ParseCommandLine(argc, argv, line);
    if (exitCode >= 0) return exitCode;
    switch (line.command) {
    case Command::Save: return SaveCommand(line.save);
    case Command::Modules: return ModulesCommand(line.modules);
#if VANTREL_RECORDING
    case Command::Replay: return ReplayCommand(line.replay);
#else
    case Command::Replay: break;  // not offered on this platform
#endif
    case Command::Run: break;
    }
    return EndProgram(RunCommand(line.run));
}
