// Every address shown, with how often and when it came and its last
// arguments: what --summary prints at exit and the live page shows. Bounded:
// at most kMaxAddresses rows; the messages of any further address are
// counted in one row for the rest.
#pragma once

#include "monitor.h"
#include "sent_message.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::app {

using WallClock = std::chrono::system_clock;

class AddressTable {
public:
    static constexpr int kMaxAddresses = 10000;

    struct Row {
        std::string address;
        std::uint64_t count = 0;
        WallClock::time_point first;
        WallClock::time_point last;
        // The last message's type tags and arguments, kept as they came:
        // one tag per argument, the numbers in order, the strings in order,
        // each ending in a zero byte.
        std::string typeTags;
        std::vector<char> tags;
        std::vector<float> values;
        std::string texts;
        // The last message's bytes, when the monitor had them: its arguments
        // as sent, every type, for the summary and the page.
        std::string sent;
        bool changed = false;  // since TakeChanged last saw it
    };
    struct Rest {
        std::uint64_t count = 0;
        WallClock::time_point first;
        WallClock::time_point last;
    };

    AddressTable();

    // Counts one message of a report in decode mode 4 (other reports carry no
    // address and are left out). Returns its row, or -1 for the rest. Once
    // an address has its row, allocates nothing unless its arguments outgrow
    // what the row held before.
    int Record(const MonitorReport& report, WallClock::time_point arrival);

    const std::vector<Row>& Rows() const { return rows; }
    const Rest& Others() const { return rest; }

    // The rows changed since the last call (at most `limit`, oldest change
    // first), marked unchanged; the others stay marked for the next call.
    // Allocates nothing.
    template <class Visit>
    void TakeChanged(std::size_t limit, Visit visit)
    {
        std::size_t taken = 0;
        for (; taken < changed.size() && taken < limit; ++taken) {
            Row& row = rows[static_cast<std::size_t>(changed[taken])];
            row.changed = false;
            visit(changed[taken], row);
        }
        changed.erase(changed.begin(), changed.begin() + static_cast<std::ptrdiff_t>(taken));
    }

    // The row's last arguments as a MonitorReport holds them, pointing into
    // the row; `into` keeps its storage.
    static void Arguments(const Row& row, std::vector<MonitorArgument>& into);
    // The row's last message as sent, read into `into`; false when its bytes
    // were not kept or it has no type tag string.
    static bool LastSent(const Row& row, SentMessage& into);

private:
    // Open addressing over row numbers, -1 for a free slot; a power of two
    // well above kMaxAddresses, so that a search ends soon.
    static constexpr std::size_t kIndexSize = 16384;

    std::size_t Slot(const char* address, std::size_t length) const;

    std::vector<Row> rows;
    std::vector<int> index;
    std::vector<int> changed;
    Rest rest;
};

}  // namespace vantrel::app
