// Bash completion of vantrel, written from the program's own command line.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace vantrel::app {

// A bash completion script for `program`: its commands, each command's
// options, files where a file is asked for and folders where a folder is.
std::string BashCompletion(const CLI::App& program);

}  // namespace vantrel::app
