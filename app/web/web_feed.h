// The live page's feed: how the cycle hands what it saw to the page's server
// without ever waiting for it. The cycle fills fixed-size records; at most
// every 50 ms it tries the hand-over lock (never blocking: when the server
// holds it, this hand-over is skipped) and hands over the rows that changed,
// the last lines, the counts and the report per sender. The server takes them at most 20 times a
// second. A slow server misses updates, never cycles.
#pragma once

#include "address_table.h"
#include "sender_report.h"
#include "sent_message.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vantrel::app {

struct WebCounts {
    std::uint64_t datagrams = 0;
    std::uint64_t refusals = 0;
    std::uint64_t messages = 0;  // shown
    std::uint64_t filtered = 0;
    std::uint64_t rest = 0;  // messages of addresses beyond the table's
};

// One address as the page shows it, with its last arguments as text.
struct WebRow {
    static constexpr int kPlotted = 8;  // the numeric arguments plotted

    int number;  // the row's number in the address table
    std::uint64_t count;
    char address[128];
    char arguments[256];  // type tags and arguments as in a text line, cut to fit
    float values[kPlotted];
    int valueCount;
};

struct WebLine {
    int row;  // the address table's row, -1 for none
    char text[320];
};

// One hand-over. The lines are a ring of the last kLines.
struct WebBatch {
    static constexpr std::size_t kRows = 1000;  // rows per hand-over; more wait for the next
    static constexpr std::size_t kLines = 200;

    WebBatch() : lines(kLines), senders(std::make_unique<SenderReport>()) { rows.reserve(kRows); }
    void Clear();
    WebLine& NextLine();
    // The lines in the order they were shown.
    template <class Visit>
    void ForEachLine(Visit visit) const
    {
        for (std::size_t i = 0; i < lineCount; ++i)
            visit(lines[(lineNext + kLines - lineCount + i) % kLines]);
    }

    std::vector<WebRow> rows;
    std::vector<WebLine> lines;  // kLines of them
    std::size_t lineNext = 0;
    std::size_t lineCount = 0;
    std::uint64_t linesSkipped = 0;  // lines that fell out of the ring before a hand-over
    WebCounts counts;
    // A copy of the report per sender, made once and refilled: large, and
    // no hand-over allocates.
    std::unique_ptr<SenderReport> senders;
    bool withSenders = false;  // whether `senders` was filled
};

class WebFeed {
public:
    using Clock = std::chrono::steady_clock;
    using Now = Clock::time_point (*)();
    static constexpr Clock::duration kPeriod = std::chrono::milliseconds(50);

    // `now` reads the clock that times the hand-overs.
    explicit WebFeed(Now now = Clock::now);

    // [cycle] A shown line and its address table row (-1 for none).
    void AddLine(int row, const std::string& line);
    // [cycle] At the end of a cycle: hands over when kPeriod has passed since
    // the last hand-over and the server has taken it; with `senders` when
    // the report per sender is kept.
    void Publish(AddressTable& table, const WebCounts& counts, const SenderReport* senders = nullptr);

    // [server] Swaps the last hand-over into `batch` (cleared first) when
    // there is one. The cycle's side keeps `batch`'s storage for the next.
    bool Take(WebBatch& batch);

private:
    void FillRow(WebRow& into, int number, const AddressTable::Row& row);

    WebBatch pending;  // the cycle's lines since the last hand-over
    // Kept between hand-overs, so that formatting a row allocates nothing.
    std::vector<MonitorArgument> arguments;
    std::string text;
    SentMessage sent;  // a row's last message as sent
    Now now;
    Clock::time_point lastHandOver{};
    std::mutex lock;
    WebBatch handed;
    bool full = false;
};

}  // namespace vantrel::app
