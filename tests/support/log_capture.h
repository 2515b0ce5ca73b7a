// Captures the channels' debug lines, part by part, for the life of the object.
#pragma once

#include "debug_sink.h"

#include <string>
#include <vector>

namespace vantrel::test {

struct CapturedLine {
    TarvDebugOutput::Kind output;
    std::string text;
    DebugForm form;
    int intValue;
    std::string stringValue;
    float floatValue;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLine> lines;

    // The lines written to one output.
    std::vector<CapturedLine> On(TarvDebugOutput::Kind output) const;
    // The lines, each as the host writes it ("message Wirecatch: Port = 5000").
    std::vector<std::string> Texts() const;
    void Clear() { lines.clear(); }
};

}  // namespace vantrel::test
