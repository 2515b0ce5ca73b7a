// vantrel: runs the default tree or a project's tree and shows on stdout every
// message that arrives (the plug-ins' lines go to stderr); saves the default
// tree as a project file; lists the modules of the plug-in folder; replays a
// capture; taps a port another program owns.
#include "command_line.h"
#include "modules_command.h"
#include "run_command.h"
#include "save_command.h"
#include "stop_signal.h"
#include "user_error.h"
#if VANTREL_RECORDING
#include "replay_command.h"
#include "tap_command.h"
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
    case Command::Tap: return EndProgram(TapCommand(line.tap));
#else
    case Command::Replay: break;  // not offered on this platform
    case Command::Tap:
        ShowError(
            "tap captures packets with libpcap, which this build for Windows does not have: "
            "tap on Linux, or record there with tcpdump and replay the capture");
        return 1;
#endif
    case Command::Run: break;
    }
    return EndProgram(RunCommand(line.run));
}
