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

private:
    static void Sink(const DebugLine& line, void* context);

    std::FILE* stream;
    bool quiet;
    std::string text;
};

}  // namespace vantrel::app
