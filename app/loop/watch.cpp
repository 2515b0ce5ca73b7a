/*
 * Decides which reports show, stamps them, and feeds the shown ones to the address table and the
 * live page. For each message Admit comes first, then Shown with the same stamp once the line is
 * made; a rejected message is only counted. EndCycle publishes the totals to the feed, even after
 * a cycle without messages.
 */
#include "watch.h"

#include "run_stats.h"
#include "web_feed.h"
#include "wirecatch_contract.h"

namespace vantrel::app {

Watch::Watch(const Tree& tree, const WatchSettings& settings) : due(tree), settings(settings)
{
    std::string error;
    for (const std::string& pattern : settings.filters) filter.Add(pattern, &error);
    // A feed forces the table into being, which is why EndCycle can use it without a check.
    if (settings.table || settings.feed) table.emplace();
}

bool Watch::Admit(const MonitorReport& report, std::uint64_t cycle, EventStamp& stamp)
{
    // Messages without an address (decode modes other than 4) match no pattern.
    if (!filter.Empty() &&
        !(report.mode == wirecatch::kPacketMode && filter.Matches(ArrivedAddress(report)))) {
        ++filtered;
        return false;
    }
    // Every message of a cycle came with the same datagram.
    if (cycle != stampedCycle && (settings.time || table)) {
        // The run loop numbers cycles from 1 and this starts at 0, so the first admitted message
        // reads the clock; others in that cycle reuse the reading.
        stampedCycle = cycle;
        cycleArrival = std::chrono::system_clock::now();
    }
    stamp.shown = settings.time;
    stamp.arrival = cycleArrival;
    if (settings.time && report.mode == wirecatch::kPacketMode) {
        stamp.due = due.Read();
        stamp.timeTag = due.TimeTag();
    }
    return true;
}

void Watch::Shown(const MonitorReport& report, const EventStamp& stamp, const std::string& line)
{
    ++shown;
    if (!table) return;
    int row = table->Record(report, stamp.arrival);
    if (settings.feed) settings.feed->AddLine(row, line);
}

void Watch::ShownDatagram(const std::string& line)
{
    // No table row belongs to such a datagram, so -1 stands in for the row.
    if (settings.feed) settings.feed->AddLine(-1, line);
}

void Watch::EndCycle()
{
    if (!settings.feed) return;
    WebCounts counts;
    counts.messages = shown;
    counts.filtered = filtered;
    if (settings.stats) {
        counts.datagrams = settings.stats->Datagrams();
        counts.refusals = settings.stats->Refusals();
    }
    counts.rest = table->Others().count;
    settings.feed->Publish(*table, counts, settings.senders);
}

}  // namespace vantrel::app
