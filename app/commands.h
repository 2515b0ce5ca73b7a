// The three commands of `vantrel`; each returns the program's exit code.
#pragma once

#include "options.h"

namespace vantrel::app {

// Builds the default tree, or the tree of options.projectFile with --ip,
// --port and --mode applied to its first receiver, and runs it until bounded
// or stopped. A project file that is refused: one line on stderr, exit 2.
int RunCommand(const RunOptions& options);

// Writes the default tree, as the options shape it, to options.saveFile.
int SaveCommand(const RunOptions& options);

#if VANTREL_RECORDING
// Sends the UDP datagrams of options.replay.captureFile with their recorded
// gaps, then one line with the account. A file that cannot be replayed: one
// line on stderr, exit 2.
int ReplayCommand(const RunOptions& options);
#endif

// Lists the modules of the plug-in folder on stdout.
int ModulesCommand(const RunOptions& options);

// The plug-in folder the options name, or the one beside the program.
std::string PluginDir(const RunOptions& options);

// "vantrel: <reason>" on stderr as one line: a reason may quote ids or
// paths with any bytes in them, so control bytes are written as \xNN.
void ShowError(const std::string& reason);

}  // namespace vantrel::app
