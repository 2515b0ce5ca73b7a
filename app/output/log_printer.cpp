#include "log_printer.h"

#include "text_escape.h"

namespace vantrel::app {

LogPrinter::LogPrinter(std::FILE* stream, bool quiet) : stream(stream), quiet(quiet)
{
    // A sender decides how many lines its datagram makes: within a cycle each
    // distinct line is written once, with its count after the cycle.
    SetDebugSink(Sink, this, CycleRepeats::Collapsed);
}

LogPrinter::~LogPrinter() { SetDebugSink(nullptr, nullptr); }

void LogPrinter::Sink(const DebugLine& line, void* context)
{
    auto& printer = *static_cast<LogPrinter*>(context);
    if (printer.quiet && line.output == TarvDebugOutput::Banner) return;
    printer.text = OutputName(line.output);
    printer.text += ' ';
    AppendEscaped(printer.text, FormatDebugLine(line).c_str());
    printer.text += '\n';
    if (printer.holding) {
        printer.held += printer.text;
        return;
    }
    std::fwrite(printer.text.data(), 1, printer.text.size(), printer.stream);
    std::fflush(printer.stream);
}

void LogPrinter::Hold() { holding = true; }

void LogPrinter::Release()
{
    std::fwrite(held.data(), 1, held.size(), stream);
    std::fflush(stream);
    Discard();
}

void LogPrinter::Discard()
{
    holding = false;
    held.clear();
}

}  // namespace vantrel::app
