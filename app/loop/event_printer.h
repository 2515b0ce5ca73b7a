// Writes what the monitors report to a stream, one line per event. Lines are
// gathered and written in bulk: a burst costs one write per batch, yet no
// line waits long.
#pragma once

#include "datagram_check.h"
#include "line_head.h"
#include "sender_report.h"
#include "monitor.h"
#include "output_format.h"
#include "tree.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace vantrel::app {

class Watch;

class EventPrinter {
public:
    using Clock = std::chrono::steady_clock;
    // The longest a line waits in the batch while cycles keep bringing more.
    static constexpr std::chrono::milliseconds kLongestWait{5};
    // A batch this large is written at once.
    static constexpr std::size_t kBatchBytes = 64 * 1024;

    EventPrinter(std::FILE* stream, OutputStyle style);

    // Sends the reports of every Monitor channel of `tree` here; with
    // `withSenders`, keeps the report per sender (--summary prints it, the
    // page shows it).
    void Attach(Tree& tree, bool withSenders = true);
    // Passes every report through `watch` (filter, times, table) from now on.
    void SetWatch(Watch* newWatch) { watch = newWatch; }

    // What a receiver that is no socket of this process (the tap's channel)
    // tells in its cycle of a datagram it refused as too long: its sender
    // (address in network order) and size, which the peek cannot see.
    // [cycle] Allocates nothing.
    void ReceiverRefused(std::uint32_t senderAddress, std::uint16_t senderPort, std::uint32_t size)
    {
        if (datagrams) datagrams->Told(senderAddress, senderPort, size);
    }

    void BeginCycle(std::uint64_t number);
    // After the cycle ran: a line for what the receiver took that no message
    // line shows (datagram_check.h); none while a filter is set, as such a
    // datagram has no address to match.
    void AfterCycle(const Cycle& cycle);
    // Writes the batch when this cycle brought no line (the receiver found
    // nothing waiting) or when its first line has waited kLongestWait by `now`.
    void EndCycle(Clock::time_point now);
    // Writes the batch now: before the loop sleeps, and at the end.
    void Flush();

    std::uint64_t LinesWritten() const { return lines; }
    // The datagrams the receiver refused as too long.
    std::uint64_t TooLong() const { return datagrams ? datagrams->TooLong() : 0; }
    // What each sender sent that did not reach the tree whole; null before
    // Attach and when it is not kept.
    const SenderReport* Senders() const { return senders.get(); }
    OutputStyle Style() const { return style; }
    // Whether a write failed: whoever read the stream has gone (a closed
    // pipe), or it cannot be written (a full disk).
    bool Closed() const { return closed; }
    // The errno of the write that failed; 0 while none has, EPIPE when the
    // reader went, which is no fault.
    int WriteError() const { return writeError; }

private:
    static void Sink(const MonitorReport& report, void* context);
    // AppendBody, with a message's opening kept from the last line.
    void AppendBodyTo(std::string& out, const MonitorReport& report);

    std::FILE* stream;
    OutputStyle style;
    Watch* watch = nullptr;
    std::uint64_t cycle = 0;
    std::uint64_t lines = 0;
    std::uint64_t linesAtCycleStart = 0;
    int messagesThisCycle = 0;  // reported by the monitors, shown or not
    std::optional<DatagramCheck> datagrams;
    std::unique_ptr<SenderReport> senders;  // large: made once, at Attach, when kept
    std::string batch;                      // lines not yet written; its storage is kept
    std::string line;                       // one line for the watch; its storage is kept
    LineHead head;
    SentMessage sent;                // the message of the report at hand, as sent
    Clock::time_point firstWaiting;  // when the batch's first line came
    bool closed = false;
    int writeError = 0;
};

}  // namespace vantrel::app
