// The command line of `vantrel`: which command, with its options.
#pragma once

#include "modules_options.h"
#include "replay_options.h"
#include "run_options.h"
#include "save_options.h"
#include "tap_options.h"

namespace CLI {
class App;
}

namespace vantrel::app {

enum class Command { Run, Save, Modules, Replay, Tap };

struct CommandLine {
    Command command = Command::Run;
    RunOptions run;
    SaveOptions save;
    ModulesOptions modules;
    ReplayOptions replay;
    TapOptions tap;
};

// The program's commands and options, their help texts included, bound to
// `line`: what the parse reads and what the manual page and the bash
// completion are written from.
void DefineCommandLine(CLI::App& program, CommandLine& line);

// Parses argv into `line`. Returns -1 when the program should go on;
// otherwise the exit code, with the help on stdout (0) or one line naming
// the fault on stderr (2) already written.
int ParseCommandLine(int argc, char** argv, CommandLine& line);

}  // namespace vantrel::app
