// The command line of `vantrel`.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantrel::app {

enum class Command { Run, Save, Modules, Replay };

struct RunOptions {
    Command command = Command::Run;
    std::string projectFile;  // run: empty for the default tree
    std::string saveFile;     // save: where the default tree goes
    std::string ip = "0.0.0.0";
    int port = 5000;
    int mode = 4;
    // Which of --ip, --port and --mode were given: a project file keeps its
    // own values for the others.
    struct {
        bool ip = false;
        bool port = false;
        bool mode = false;
    } given;
    double rate = 1000.0;  // cycles per second; 0 runs them back to back
    std::optional<long long> cycles;
    std::optional<double> seconds;
    bool json = false;
    bool quiet = false;
    bool stats = false;
    std::vector<std::string> filters;  // --filter, each an accepted address pattern
    bool time = false;
    bool summary = false;
    // --web [ADDR:]PORT: where the live page listens.
    struct Web {
        std::string address = "127.0.0.1";
        int port = 0;
    };
    std::optional<Web> web;
    bool keepGoing = false;  // run on when a receiver cannot receive
    std::string pluginDir;   // empty: the plug-in folder beside the program
    std::string recordFile;  // run: empty for no recording
    struct {
        std::string captureFile;
        std::string to = "127.0.0.1:5000";  // ADDR:PORT, or PORT on 127.0.0.1
        std::string filter;                 // a libpcap filter; empty: every UDP datagram
        double speed = 1.0;                 // 0 as fast as possible
        long long loops = 1;                // 0 until stopped
    } replay;
};

// Parses argv into `options`. Returns -1 when the program should go on;
// otherwise the exit code, with the help on stdout (0) or one line naming
// the fault on stderr (2) already written.
int ParseOptions(int argc, char** argv, RunOptions& options);

}  // namespace vantrel::app
