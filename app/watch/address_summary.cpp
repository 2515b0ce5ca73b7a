/*
 * Writes the address table as text or as one JSON object. SummaryText sorts pointers to the rows
 * by count and builds both forms from the same helpers, which handle a row and the rest alike:
 * MeanRate and RateText for the rate, TextRow or AppendJsonTimes for the figures.
 * AppendLastArguments adds the latest arguments of a row.
 */
#include "address_summary.h"

#include "event_times.h"
#include "line_writer.h"
#include "sent_text.h"
#include "text_escape.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace vantrel::app {
namespace {

// N arrivals enclose N - 1 intervals: 12 of them over 1.1 s make 11 / 1.1 = 10 per second. A
// single arrival has no rate, nor has a span that is negative because the wall clock was set back.
std::optional<double> MeanRate(std::uint64_t count, WallClock::time_point first, WallClock::time_point last)
{
    double span = std::chrono::duration<double>(last - first).count();
    if (count < 2 || !(span > 0.0)) return std::nullopt;
    return static_cast<double>(count - 1) / span;
}

std::string RateText(std::optional<double> rate, OutputStyle style)
{
    if (!rate) return style == OutputStyle::Json ? "null" : "-";
    char text[32];
    std::snprintf(text, sizeof text, style == OutputStyle::Json ? "%.3f" : "%.1f", *rate);
    return text;
}

// As sent when the row kept the bytes; otherwise as the tree got them.
void AppendLastArguments(std::string& out, const AddressTable::Row& row, OutputStyle style)
{
    static SentMessage sent;  // large; the summary is written once, at exit
    if (AddressTable::LastSent(row, sent)) {
        LineWriter writer(out);
        AppendSentArguments(writer, sent, style);
        return;
    }
    // The text arguments point into the row's own storage, so the row must stay unchanged until
    // AppendArguments is done.
    std::vector<MonitorArgument> arguments;
    AddressTable::Arguments(row, arguments);
    MonitorReport report{};
    report.arguments = arguments.data();
    report.argumentCount = static_cast<int>(arguments.size());
    AppendArguments(out, report, style);
}

std::string TextRow(std::uint64_t count, WallClock::time_point first, WallClock::time_point last)
{
    char text[96];
    // The temporary strings behind the c_str() calls live until the end of this statement, long
    // enough for snprintf.
    std::snprintf(text, sizeof text, "%7llu %s %s %6s ", static_cast<unsigned long long>(count),
                  LocalClockText(first).c_str(), LocalClockText(last).c_str(),
                  RateText(MeanRate(count, first, last), OutputStyle::Text).c_str());
    return text;
}

void AppendJsonTimes(std::string& out, std::uint64_t count, WallClock::time_point first,
                     WallClock::time_point last)
{
    out += "\"count\":" + std::to_string(count);
    // With no arrival the times were not stamped and mean nothing, so the count stands alone.
    if (count == 0) return;
    out += ",\"first\":\"" + UtcIsoText(first) + "\",\"last\":\"" + UtcIsoText(last) +
           "\",\"rate\":" + RateText(MeanRate(count, first, last), OutputStyle::Json);
}

}  // namespace

std::string SummaryText(const AddressTable& table, OutputStyle style)
{
    std::vector<const AddressTable::Row*> sorted;
    for (const AddressTable::Row& row : table.Rows()) sorted.push_back(&row);
    // Stable, so addresses with equal counts stay in the order in which they first arrived, which
    // is the order of the table's rows.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const AddressTable::Row* a, const AddressTable::Row* b) { return a->count > b->count; });
    const AddressTable::Rest& rest = table.Others();

    std::string out;
    if (style == OutputStyle::Json) {
        out += "{\"summary\":[";
        for (const AddressTable::Row* row : sorted) {
            // Each pointer occurs once, so comparing it with the front one puts a comma before
            // every object but the first.
            if (row != sorted.front()) out += ',';
            out += "{\"address\":";
            AppendQuoted(out, row->address.c_str());
            out += ',';
            AppendJsonTimes(out, row->count, row->first, row->last);
            out += ",\"types\":";
            AppendQuoted(out, row->typeTags.c_str());
            out += ",\"args\":[";
            AppendLastArguments(out, *row, style);
            out += "]}";
        }
        out += "],\"rest\":{";
        AppendJsonTimes(out, rest.count, rest.first, rest.last);
        out += "}}\n";
        return out;
    }
    // The two figures differ in kind: `addresses` counts rows, `rest` counts messages, since
    // addresses that found no row are not told apart.
    out +=
        "summary addresses=" + std::to_string(sorted.size()) + " rest=" + std::to_string(rest.count) + "\n";
    out += "  count first        last         rate/s address last arguments\n";
    for (const AddressTable::Row* row : sorted) {
        out += TextRow(row->count, row->first, row->last);
        AppendEscaped(out, row->address.c_str());
        out += ' ';
        AppendEscaped(out, row->typeTags.c_str());
        AppendLastArguments(out, *row, style);
        out += '\n';
    }
    if (rest.count > 0)
        out += TextRow(rest.count, rest.first, rest.last) + "(the rest: addresses beyond the first " +
               std::to_string(AddressTable::kMaxAddresses) + ")\n";
    return out;
}

}  // namespace vantrel::app
