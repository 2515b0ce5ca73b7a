#include "event_printer.h"

namespace vantrel::app {

void EventPrinter::Attach(Tree& tree)
{
    for (const Tree::Node& node : tree.Nodes())
        if (!node.fromModule && node.kind == "Monitor")
            static_cast<MonitorChannel*>(node.channel.get())->SetSink(Sink, this);
}

void EventPrinter::Sink(const MonitorReport& report, void* context)
{
    auto& printer = *static_cast<EventPrinter*>(context);
    FormatReport(printer.line, report, printer.cycle, printer.style);
    printer.line += '\n';
    std::fwrite(printer.line.data(), 1, printer.line.size(), printer.stream);
    printer.wrote = true;
    ++printer.lines;
}

void EventPrinter::EndCycle()
{
    if (!wrote) return;
    if (std::fflush(stream) != 0) closed = true;
    wrote = false;
}

}  // namespace vantrel::app
