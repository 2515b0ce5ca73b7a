/*
 * Registers itself as the debug sink and writes each line as its output's name, a space and the
 * escaped text. The sink holds a raw pointer to this object, hence the deregistration on
 * destruction.
 */
#include "log_printer.h"

#include "text_escape.h"

namespace vantrel::app {

LogPrinter::LogPrinter(std::FILE* stream, bool quiet) : stream(stream), quiet(quiet)
{
    SetDebugSink(Sink, this);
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
    std::fwrite(printer.text.data(), 1, printer.text.size(), printer.stream);
    std::fflush(printer.stream);
}

}  // namespace vantrel::app
