// The options of `vantrel run`.
#pragma once

#include "tree_options.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel::app {

struct RunOptions : TreeOptions {
    std::string projectFile;  // empty for the default tree
    double rate = 1000.0;     // cycles per second; 0 runs them back to back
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
    std::string recordFile;  // empty for no recording
};

}  // namespace vantrel::app
