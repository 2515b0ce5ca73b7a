// What the live page shows, kept by the server's thread from the feed's
// hand-overs: the address table's rows, the last lines and the receiver's
// counts and the report per sender, and for each stream the event that tells it what changed since its
// last one.
#pragma once

#include "address_pattern.h"
#include "web_feed.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::app {

// One stream's filter and what it has been sent so far.
struct WebStream {
    std::string filterText;
    std::string filterError;
    std::optional<AddressPattern> filter;
    bool sent = false;
    std::uint64_t handOver = 0;
    std::uint64_t line = 0;

    // From the stream's "filter" query value; a refused pattern is kept with
    // its reason, which the events carry.
    void SetFilter(std::string text);
};

class WebState {
public:
    // `tapping`: the events also tell what a tap's capture missed.
    WebState(std::string listening, bool tapping, double cycleRate = 0)
        : listening(std::move(listening)), tapping(tapping), cycleRate(cycleRate)
    {
    }

    // A hand-over taken from the feed.
    void Merge(const WebBatch& batch);
    // Once a second: the rates, and the kernel's drop count (and a tap's
    // misses) when known.
    void EverySecond(std::optional<std::uint64_t> drops, std::optional<std::uint64_t> tapDrops);
    // After a Merge or EverySecond: what the streams are sent next.
    void HandOver() { ++handOvers; }
    // Whether `stream` has not yet been sent what the last hand-over brought.
    bool Behind(const WebStream& stream) const { return !stream.sent || stream.handOver != handOvers; }
    // Appends to `out` the event for `stream`: the counts, the rows changed
    // since its last event (all at first) and the lines after it, both
    // through its filter, and the report per sender when it changed.
    void AppendEvent(WebStream& stream, std::string& out) const;

private:
    struct PageRow {
        std::string address;
        std::string arguments;
        std::vector<float> values;
        std::uint64_t count = 0;
        std::uint64_t countSecondAgo = 0;
        std::uint64_t rate = 0;     // messages in the last whole second
        std::uint64_t changed = 0;  // the hand-over that last changed it
        // The values of the last kHistory (at most kHistorySamples of them),
        // for a stream that starts (a reload, a new filter): its plots start full.
        std::deque<std::pair<std::chrono::steady_clock::time_point, std::vector<float>>> history;
    };
    struct PageLine {
        std::uint64_t number;
        int row;
        std::string text;
    };

    static constexpr std::chrono::seconds kHistory{30};
    static constexpr std::size_t kHistorySamples = 600;

    std::string listening;  // where the receiver listens, "0.0.0.0:5000", or what a tap watches
    bool tapping;
    double cycleRate;
    std::uint64_t handOvers = 0;
    std::vector<PageRow> rows;
    std::deque<PageLine> lines;
    std::uint64_t lineCount = 0;
    WebCounts counts;
    std::optional<std::uint64_t> dropped;
    std::optional<std::uint64_t> tapDropped;
    std::string senders;  // the report per sender, as --summary writes it
    std::uint64_t sendersChanged = 0;
};

}  // namespace vantrel::app
