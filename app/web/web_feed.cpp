#include "web_feed.h"

#include "line_writer.h"
#include "output_format.h"
#include "sent_text.h"
#include "text_escape.h"

#include <algorithm>
#include <cstring>

namespace vantrel::app {
namespace {

// Copies as much of `text` as fits, always ending in a zero byte.
template <std::size_t N>
void CopyCut(char (&into)[N], const char* text, std::size_t length)
{
    std::size_t kept = std::min(length, N - 1);
    std::memcpy(into, text, kept);
    into[kept] = '\0';
}

// The numbers of a message as sent, for its plot: integers and floats of
// both sizes as they are, a toggle's T as 1 and F as 0 (drawn as steps, as
// every value holds until the next).
int SentValues(const SentMessage& sent, float* values, int most)
{
    int count = 0;
    for (int i = 0; i < sent.argumentCount && count < most; ++i) {
        const SentArgument& argument = sent.arguments[i];
        switch (argument.tag) {
        case 'i':
        case 'h': values[count++] = static_cast<float>(argument.integer); break;
        case 'f':
        case 'd': values[count++] = static_cast<float>(argument.real); break;
        case 'T': values[count++] = 1.0f; break;
        case 'F': values[count++] = 0.0f; break;
        default: break;
        }
    }
    return count;
}

}  // namespace

void WebBatch::Clear()
{
    rows.clear();
    lineNext = 0;
    lineCount = 0;
    linesSkipped = 0;
}

WebLine& WebBatch::NextLine()
{
    WebLine& line = lines[lineNext];
    lineNext = (lineNext + 1) % kLines;
    if (lineCount < kLines)
        ++lineCount;
    else
        ++linesSkipped;
    return line;
}

WebFeed::WebFeed(Now now) : now(now)
{
    // Room for the most a row can hold, so that no hand-over grows them.
    arguments.reserve(MonitorChannel::kMaxArguments);
    text.reserve(sizeof WebRow::arguments);
}

void WebFeed::FillRow(WebRow& into, int number, const AddressTable::Row& row)
{
    into.number = number;
    into.count = row.count;
    CopyCut(into.address, row.address.data(), row.address.size());
    text.clear();
    AppendEscaped(text, row.typeTags.c_str());
    if (AddressTable::LastSent(row, sent)) {
        LineWriter writer(text);
        AppendSentArguments(writer, sent, OutputStyle::Text);
        writer.Flush();
        CopyCut(into.arguments, text.data(), text.size());
        into.valueCount = SentValues(sent, into.values, WebRow::kPlotted);
        return;
    }
    AddressTable::Arguments(row, arguments);
    MonitorReport report{};
    report.arguments = arguments.data();
    report.argumentCount = static_cast<int>(arguments.size());
    AppendArguments(text, report, OutputStyle::Text);
    CopyCut(into.arguments, text.data(), text.size());
    into.valueCount = static_cast<int>(std::min<std::size_t>(row.values.size(), WebRow::kPlotted));
    std::copy_n(row.values.begin(), into.valueCount, into.values);
}

void WebFeed::AddLine(int row, const std::string& line)
{
    WebLine& into = pending.NextLine();
    into.row = row;
    CopyCut(into.text, line.data(), line.size());
}

void WebFeed::Publish(AddressTable& table, const WebCounts& counts, const SenderReport* senders)
{
    const Clock::time_point time = now();
    if (time - lastHandOver < kPeriod) return;
    std::unique_lock<std::mutex> held(lock, std::try_to_lock);
    if (!held || full) return;
    lastHandOver = time;
    // The rows are formatted here, 20 times a second at most, not per message.
    table.TakeChanged(WebBatch::kRows, [&](int number, const AddressTable::Row& row) {
        pending.rows.emplace_back();
        FillRow(pending.rows.back(), number, row);
    });
    pending.counts = counts;
    pending.withSenders = senders != nullptr;
    if (senders) *pending.senders = *senders;
    // Storage changes hands: pending now holds what the server emptied.
    std::swap(pending, handed);
    full = true;
}

bool WebFeed::Take(WebBatch& batch)
{
    batch.Clear();
    std::lock_guard<std::mutex> held(lock);
    if (!full) return false;
    std::swap(batch, handed);
    full = false;
    return true;
}

}  // namespace vantrel::app
