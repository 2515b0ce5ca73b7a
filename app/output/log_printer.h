// The plug-ins' debug lines on a stream, one per line, as the host writes
// them ("message Wirecatch: Port = 5000"), control bytes escaped.
#pragma once

#include "debug_sink.h"

#include <cstdio>
#include <string>

namespace vantrel::app {

class LogPrinter {
public:
    // Becomes the host's debug sink until destroyed. `quiet` drops banner lines.
    LogPrinter(std::FILE* stream, bool quiet);
    ~LogPrinter();
    LogPrinter(const LogPrinter&) = delete;
    LogPrinter& operator=(const LogPrinter&) = delete;

    // Keeps the lines from now on instead of writing them, until Release
    // writes what was kept or Discard drops it: the lines of channels made
    // for a tree that is then refused, or made only to be read, are noise.
    void Hold();
    void Release();
    void Discard();

private:
    static void Sink(const DebugLine& line, void* context);

    std::FILE* stream;
    bool quiet;
    std::string text;
    bool holding = false;
    std::string held;
};

}  // namespace vantrel::app
