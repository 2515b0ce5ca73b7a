/*
 * Merges the feed's batches into the page's rows, lines and counts, and writes for each stream one
 * event with what is new to it. Changes are found by number: Merge and EverySecond stamp what they
 * change with handOvers + 1, HandOver makes that number current, and AppendEvent sends rows
 * stamped later than the stream's last event. So HandOver has to run after the changes and before
 * the events. Nothing here locks; one thread must make all the calls.
 */
#include "web_state.h"

#include "number_text.h"
#include "output_format.h"
#include "text_escape.h"

#include <cmath>

namespace vantrel::app {
namespace {

constexpr std::size_t kPageLines = WebBatch::kLines;

bool Passes(const std::optional<AddressPattern>& filter, const std::string& address)
{
    return !filter || filter->Matches(address.c_str());
}

// Starts with a comma, so another member must already stand before it: rest with 3 gives
// ,"rest":3. The name is written unescaped.
void AppendCount(std::string& out, const char* name, std::uint64_t value)
{
    out += ",\"";
    out += name;
    out += "\":";
    out += std::to_string(value);
}

// A plot's values as a JSON array, null for a number JSON cannot hold.
void AppendValues(std::string& out, const std::vector<float>& values)
{
    out += '[';
    for (std::size_t v = 0; v < values.size(); ++v) {
        if (v) out += ',';
        out += std::isfinite(values[v]) ? FloatText(values[v]) : "null";
    }
    out += ']';
}

}  // namespace

void WebStream::SetFilter(std::string text)
{
    filterText = std::move(text);
    filterError.clear();
    filter.reset();
    // An empty text leaves the filter unset, which lets every address through.
    if (!filterText.empty()) filter = AddressPattern::Parse(filterText, &filterError);
}

void WebState::Merge(const WebBatch& batch)
{
    const auto now = std::chrono::steady_clock::now();
    for (const WebRow& row : batch.rows) {
        // Row numbers are indexes, and a batch may skip some: number 5 with 3 rows makes 6, and
        // rows 3 and 4 stay at count 0, which AppendEvent leaves out.
        if (row.number >= static_cast<int>(rows.size()))
            rows.resize(static_cast<std::size_t>(row.number) + 1);
        PageRow& page = rows[static_cast<std::size_t>(row.number)];
        page.address = row.address;
        page.arguments = row.arguments;
        page.values.assign(row.values, row.values + row.valueCount);
        // Compared before page.count is updated below. A row handed over with the same count adds
        // no sample, and several messages between two hand-overs add one.
        if (row.count != page.count && row.valueCount > 0) page.history.emplace_back(now, page.values);
        // At one hand-over per 50 ms, 30 seconds make 600 samples, so both limits meet at full
        // rate.
        while (!page.history.empty() &&
               (page.history.size() > kHistorySamples || now - page.history.front().first > kHistory))
            page.history.pop_front();
        page.count = row.count;
        page.changed = handOvers + 1;
    }
    // Lines lost from the ring still use up numbers: after 10, with 5 skipped, the next line is
    // 16.
    lineCount += batch.linesSkipped;
    batch.ForEachLine([&](const WebLine& line) {
        lines.push_back({++lineCount, line.row, line.text});
        if (lines.size() > kPageLines) lines.pop_front();
    });
    counts = batch.counts;
    if (!batch.withSenders) return;
    // Written here, on the server's thread, not by the cycle.
    std::string text = batch.senders->Text(OutputStyle::Text, cycleRate, dropped);
    // An unchanged report keeps its old stamp and is not sent again.
    if (text == senders) return;
    senders = std::move(text);
    sendersChanged = handOvers + 1;
}

void WebState::EverySecond(std::optional<std::uint64_t> drops, std::optional<std::uint64_t> tapDrops)
{
    dropped = drops;
    tapDropped = tapDrops;
    for (PageRow& row : rows) {
        std::uint64_t rate = row.count - row.countSecondAgo;
        row.countSecondAgo = row.count;
        // Compared before the new rate is stored. From 120 to 150 messages the rate is 30; a row
        // that falls silent is stamped once more for the 0 and then rests.
        if (rate != row.rate) row.changed = handOvers + 1;
        row.rate = rate;
    }
}

void WebState::AppendEvent(WebStream& stream, std::string& out) const
{
    out += "data: {\"listening\":";
    AppendQuoted(out, listening.c_str());
    AppendCount(out, "datagrams", counts.datagrams);
    AppendCount(out, "refusals", counts.refusals);
    AppendCount(out, "messages", counts.messages);
    AppendCount(out, "filtered", counts.filtered);
    AppendCount(out, "rest", counts.rest);
    out += ",\"dropped\":";
    out += dropped ? std::to_string(*dropped) : "null";
    if (tapping) {
        out += ",\"tapDropped\":";
        out += tapDropped ? std::to_string(*tapDropped) : "null";
    }
    out += ",\"filter\":";
    AppendQuoted(out, stream.filterText.c_str());
    out += ",\"filterError\":";
    AppendQuoted(out, stream.filterError.c_str());
    out += ",\"rows\":[";
    bool first = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PageRow& row = rows[i];
        // A stream last served at 7 gets rows stamped 8, not those stamped 7.
        bool changed = !stream.sent || row.changed > stream.handOver;
        if (!changed || row.count == 0 || !Passes(stream.filter, row.address)) continue;
        out += first ? "{\"n\":" : ",{\"n\":";
        first = false;
        out += std::to_string(i);
        out += ",\"address\":";
        AppendQuoted(out, row.address.c_str());
        out += ",\"arguments\":";
        AppendQuoted(out, row.arguments.c_str());
        AppendCount(out, "count", row.count);
        AppendCount(out, "rate", row.rate);
        out += ",\"values\":";
        AppendValues(out, row.values);
        // A stream that starts gets the plots' last seconds, each sample with its age in ms.
        if (!stream.sent) {
            out += ",\"history\":[";
            const auto now = std::chrono::steady_clock::now();
            bool firstSample = true;
            for (const auto& [time, values] : row.history) {
                if (!firstSample) out += ',';
                firstSample = false;
                out += '[';
                out +=
                    std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now - time).count());
                out += ',';
                AppendValues(out, values);
                out += ']';
            }
            out += ']';
        }
        out += '}';
    }
    out += ']';
    if (!senders.empty() && (!stream.sent || sendersChanged > stream.handOver)) {
        out += ",\"senders\":";
        AppendQuoted(out, senders.c_str());
    }
    out += ",\"lines\":[";
    first = true;
    for (const PageLine& line : lines) {
        if (line.number <= stream.line) continue;
        // A line without an address (other decode modes) passes no filter.
        bool known = line.row >= 0 && static_cast<std::size_t>(line.row) < rows.size();
        // A line that names a row not merged yet counts as having no address.
        bool passes =
            known ? Passes(stream.filter, rows[static_cast<std::size_t>(line.row)].address) : !stream.filter;
        if (!passes) continue;
        // Numbered by message: the page's list keeps the numbers as lines go.
        out += first ? "{\"n\":" : ",{\"n\":";
        first = false;
        out += std::to_string(line.number);
        out += ",\"text\":";
        AppendQuoted(out, line.text.c_str());
        out += '}';
    }
    // The blank line ends the event; a browser delivers it only then.
    out += "]}\n\n";
    stream.sent = true;
    stream.handOver = handOvers;
    // Set to the newest number, not the last one written, so lines the filter held back are not
    // looked at again.
    stream.line = lineCount;
}

}  // namespace vantrel::app
