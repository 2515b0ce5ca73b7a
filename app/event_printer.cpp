/*
 * Turns each monitor report into one line and writes it to the stream, leaving the flush to
 * EndCycle. Attach gives the tree's monitors a raw pointer to this printer, so it must stay in
 * place while they report.
 */
#include "event_printer.h"

#include "watch.h"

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
    EventStamp stamp;
    if (printer.watch && !printer.watch->Admit(report, printer.cycle, stamp)) return;
    FormatReport(printer.line, report, printer.cycle, printer.style);
    StampLine(printer.line, stamp, printer.style);
    // The watch gets the line already stamped but without its newline, which is added afterwards.
    if (printer.watch) printer.watch->Shown(report, stamp, printer.line);
    printer.line += '\n';
    std::fwrite(printer.line.data(), 1, printer.line.size(), printer.stream);
    printer.wrote = true;
    ++printer.lines;
}

void EventPrinter::EndCycle()
{
    if (watch) watch->EndCycle();
    if (!wrote) return;
    std::fflush(stream);
    wrote = false;
}

}  // namespace vantrel::app
