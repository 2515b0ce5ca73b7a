#include "event_printer.h"

#include "datagram_line.h"
#include "watch.h"
#include "wirecatch_contract.h"

#include <cerrno>

namespace vantrel::app {

EventPrinter::EventPrinter(std::FILE* stream, OutputStyle style) : stream(stream), style(style), head(style)
{
    // Room for a full batch and one more long line, so that a steady stream
    // does not grow it.
    batch.reserve(2 * kBatchBytes);
}

void EventPrinter::Attach(Tree& tree, bool withSenders)
{
    datagrams.emplace(tree);
    if (withSenders) senders = std::make_unique<SenderReport>();
    for (const Tree::Node& node : tree.Nodes())
        if (!node.fromModule && node.kind == "Monitor")
            static_cast<MonitorChannel*>(node.channel.get())->SetSink(Sink, this);
}

void EventPrinter::Sink(const MonitorReport& report, void* context)
{
    auto& printer = *static_cast<EventPrinter*>(context);
    ++printer.messagesThisCycle;
    // What was sent is read for the report per sender, which counts every
    // message, and otherwise only for a line that shows.
    const bool packet = report.mode == wirecatch::kPacketMode;
    if (packet && printer.senders) {
        ReadSent(report.message, report.messageSize, printer.sent);
        printer.senders->Message(report, printer.sent, CompareSent(report, printer.sent));
    }
    EventStamp stamp;
    if (printer.watch && !printer.watch->Admit(report, printer.cycle, stamp)) return;
    if (packet && !printer.senders) ReadSent(report.message, report.messageSize, printer.sent);
    if (printer.batch.empty()) printer.firstWaiting = Clock::now();
    if (printer.watch) {
        // The watch sees the line whole, with its times.
        printer.line = printer.head.For(report, printer.cycle);
        printer.AppendBodyTo(printer.line, report);
        StampLine(printer.line, stamp, printer.style);
        printer.watch->Shown(report, stamp, printer.line);
        printer.batch += printer.line;
    } else {
        printer.batch += printer.head.For(report, printer.cycle);
        printer.AppendBodyTo(printer.batch, report);
    }
    printer.batch += '\n';
    ++printer.lines;
    if (printer.batch.size() >= kBatchBytes) printer.Flush();
}

void EventPrinter::AppendBodyTo(std::string& out, const MonitorReport& report)
{
    if (report.mode != wirecatch::kPacketMode) {
        AppendBody(out, report, sent, style);
        return;
    }
    out += head.OpeningFor(report);
    AppendMessageRest(out, report, sent, style);
}

void EventPrinter::BeginCycle(std::uint64_t number)
{
    cycle = number;
    linesAtCycleStart = lines;
    messagesThisCycle = 0;
    if (datagrams) datagrams->BeforeCycle();
}

void EventPrinter::AfterCycle(const Cycle& ran)
{
    if (!datagrams) return;
    const DatagramEvent* event = datagrams->Check(ran, messagesThisCycle);
    if (senders && datagrams->Took())
        senders->Datagram(datagrams->SenderIp(), datagrams->SenderPort(), Clock::now());
    if (senders && event) senders->Refused(*event);
    if (!event || (watch && watch->Filtering())) return;
    if (batch.empty()) firstWaiting = Clock::now();
    line.clear();
    AppendDatagramLine(line, *event, cycle, style, sent);
    if (watch && watch->Stamping())
        StampLine(line, {true, std::chrono::system_clock::now(), std::nullopt, std::nullopt}, style);
    if (watch) watch->ShownDatagram(line);
    batch += line;
    batch += '\n';
    ++lines;
}

void EventPrinter::EndCycle(Clock::time_point now)
{
    if (watch) watch->EndCycle();
    if (batch.empty()) return;
    if (lines == linesAtCycleStart || now - firstWaiting >= kLongestWait) Flush();
}

void EventPrinter::Flush()
{
    if (batch.empty()) return;
    // A reader that has gone (a closed pipe) fails the write or the flush,
    // and so does a full disk: the reason tells them apart.
    errno = 0;
    if (std::fwrite(batch.data(), 1, batch.size(), stream) != batch.size() || std::fflush(stream) != 0) {
        closed = true;
        writeError = errno ? errno : EIO;
    }
    batch.clear();
}

}  // namespace vantrel::app
