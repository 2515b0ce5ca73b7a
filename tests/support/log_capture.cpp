/*
 * Registers itself as the debug sink on construction and copies each line it is given, so results
 * outlive the caller's strings. On filters the copies, and Texts formats them again.
 */
#include "log_capture.h"

namespace vantrel::test {
namespace {

void Capture(const DebugLine& line, void* context)
{
    // A std::string cannot be built from null, so null text is kept as empty.
    static_cast<LogCapture*>(context)->lines.push_back(
        CapturedLine{line.output, line.text ? line.text : "", line.form, line.intValue,
                     line.stringValue ? line.stringValue : "", line.floatValue});
}

}  // namespace

LogCapture::LogCapture() { SetDebugSink(Capture, this); }
// Leaves no sink set; one installed before this object is not restored.
LogCapture::~LogCapture() { SetDebugSink(nullptr, nullptr); }

std::vector<CapturedLine> LogCapture::On(TarvDebugOutput::Kind output) const
{
    std::vector<CapturedLine> found;
    for (const CapturedLine& line : lines)
        if (line.output == output) found.push_back(line);
    return found;
}

std::vector<std::string> LogCapture::Texts() const
{
    std::vector<std::string> texts;
    for (const CapturedLine& line : lines) {
        // Borrows the strings of line, which outlive this use.
        DebugLine raw{line.output,   line.text.c_str(),        line.form,
                      line.intValue, line.stringValue.c_str(), line.floatValue};
        texts.push_back(std::string(OutputName(line.output)) + " " + FormatDebugLine(raw));
    }
    return texts;
}

}  // namespace vantrel::test
