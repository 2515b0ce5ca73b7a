// The manual page vantrel(1), written from the program's own command line.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace vantrel::app {

// vantrel(1) in roff: the commands, options and texts that `vantrel help`
// prints for `program`, with the version and date of its header line.
std::string ManualPage(const CLI::App& program, const std::string& version, const std::string& date);

}  // namespace vantrel::app
