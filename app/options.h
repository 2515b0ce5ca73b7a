// The command line of `vantrel`.
#pragma once

#include <optional>
#include <string>

namespace vantrel::app {

struct RunOptions {
    std::string ip = "0.0.0.0";
    int port = 5000;
    int mode = 4;
    double rate = 1000.0;  // cycles per second; 0 runs them back to back
    std::optional<long long> cycles;
    std::optional<double> seconds;
    bool json = false;
    bool quiet = false;
    std::string pluginDir;  // empty: the plug-in folder beside the program
};

// Parses argv into `options`. Returns -1 when the program should go on;
// otherwise the exit code, with the help on stdout (0) or one line naming
// the fault on stderr (2) already written.
int ParseOptions(int argc, char** argv, RunOptions& options);

}  // namespace vantrel::app
