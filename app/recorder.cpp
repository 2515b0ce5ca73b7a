#include "recorder.h"

#include "commands.h"
#include "receiver_settings.h"
#include "wirecatch/wirecatch_contract.h"

#include "wirecatch/wirecatch_contract.h"

#include <arpa/inet.h>

#include <chrono>
#include <cmath>
#include <cstring>

namespace vantrel::app {
namespace {

using Clock = std::chrono::steady_clock;

// What the receiver reads when nothing is linked to its address and port.
constexpr std::uint16_t kUnlinkedPort = 5000;

// A few seconds of datagrams at the default rate of one per cycle.
constexpr std::uint32_t kQueueSlots = 4096;
constexpr auto kFlushInterval = std::chrono::milliseconds(500);
constexpr auto kLossReportInterval = std::chrono::seconds(1);
// The writer polls, as the queue has no way to wake it; this is the pause between two looks.
constexpr auto kIdleWait = std::chrono::milliseconds(2);

// The value of a host Value channel linked to `slot`; none when nothing or a
// module's channel (which only an evaluation would read) is linked there.
std::optional<float> HostValue(const Tree& tree, Tarv_Channel& receiver, int slot)
{
    Tarv_Channel* linked = receiver.GetChildFromLinkPosition(slot, 0);
    for (const Tree::Node& node : tree.Nodes())
        if (linked && node.channel.get() == linked && !node.fromModule && node.kind == "Value")
            return static_cast<Quen_FloatChannel*>(linked)->GetFloat();
    return std::nullopt;
}

// The receiver's address in network byte order, as its slot 0 names it
// (0.0.0.0, every interface, when it names none).
std::uint32_t ReceiverAddress(Tarv_Channel& receiver)
{
    in_addr address{};
    auto* text =
        static_cast<Tarv_TextChannel*>(receiver.GetChildFromLinkPosition(wirecatch::kLocalIpSlot, 0));
    if (!text || !text->GetText() || inet_pton(AF_INET, text->GetText(), &address) != 1) return 0;
    return address.s_addr;
}

std::string Plural(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " datagram" : " datagrams");
}

}  // namespace

Recorder::Recorder() : queue(kQueueSlots) {}

Recorder::~Recorder() { Stop(); }

int Recorder::Start(Tree& tree, const std::string& file, std::string* error)
{
    path = file;
    Tarv_Channel* receiver = FirstReceiver(tree);
    if (!receiver) {
        *error = "--record keeps what a Wirecatch receives, and the tree has none";
        return 2;
    }
    const auto& entries = tree.TheCycle().Entries();
    for (std::size_t i = 0; i < entries.size() && receiverEntry < 0; ++i)
        if (entries[i].channel == receiver) receiverEntry = static_cast<int>(i);
    std::optional<float> mode = HostValue(tree, *receiver, wirecatch::kDecodeModeSlot);
    if (receiverEntry < 0 || !mode || std::trunc(*mode) != static_cast<float>(wirecatch::kPacketMode)) {
        *error =
            "--record keeps the datagrams the receiver hands to the tree whole, which it does "
            "in mode 4 (OSC) only: run with --mode 4";
        return 2;
    }
    buffer = static_cast<Tarv_BufferChannel*>(
        SettingChannel(tree, *receiver, wirecatch::kBufferSlot, "Buffer", "--record", "recorded", error));
    senderIp = static_cast<Tarv_TextChannel*>(
        SettingChannel(tree, *receiver, wirecatch::kSenderIpSlot, "Text", "--record", "senderIp", error));
    senderPort = static_cast<Quen_FloatChannel*>(SettingChannel(tree, *receiver, wirecatch::kSenderPortSlot,
                                                                "Value", "--record", "senderPort", error));
    if (!buffer || !senderIp || !senderPort) return 2;

    std::uint16_t receiverPort = kUnlinkedPort;
    if (receiver->GetChildFromLinkPosition(wirecatch::kLocalPortSlot, 0))
        receiverPort = static_cast<std::uint16_t>(ReceiverPort(tree).value_or(0));
    if (!writer.Open(path, ReceiverAddress(*receiver), receiverPort, error)) return 1;
    thread = std::thread([this] { WriteUntilStopped(); });
    return 0;
}

void Recorder::AfterCycle(const Cycle& cycle)
{
    // After a failure nobody takes from the queue any more; going on would only fill it and count
    // losses.
    if (failed.load(std::memory_order_relaxed)) return;
    const float result = cycle.Result(receiverEntry);
    // A positive result is the datagram's length in bytes. The negated test also turns NaN away
    // before the cast.
    if (!(result > 0.0f)) return;
    const auto length = static_cast<std::uint32_t>(result);
    // The buffer holds this cycle's datagram only when the receiver handed one over.
    if (length > RecordedDatagram::kMaxBytes || buffer->GetByteCount() != length) return;
    RecordedDatagram* slot = queue.Reserve();
    // Reserve has already counted the loss, so the datagram is simply dropped.
    if (!slot) return;
    // Wall-clock time, as the file needs a date: 1700000000123456 microseconds are split into
    // 1700000000 seconds and 123456 microseconds.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    slot->seconds = micros / 1000000;
    slot->microseconds = static_cast<std::int32_t>(micros % 1000000);
    const char* ip = senderIp->GetText();
    in_addr address{};
    // A sender address that is missing or cannot be parsed is recorded as 0, and the datagram is
    // kept.
    slot->senderIp = ip && inet_pton(AF_INET, ip, &address) == 1 ? address.s_addr : 0;
    const float port = senderPort->GetFloat();
    // The range is tested first because converting a float that does not fit the integer type is
    // undefined.
    slot->senderPort = port >= 0.0f && port < 65536.0f ? static_cast<std::uint16_t>(port) : 0;
    slot->length = length;
    std::memcpy(slot->bytes, buffer->GetData(), length);
    // Must follow the last write to the slot: from here on the writer may read it.
    queue.Push();
}

void Recorder::WriteUntilStopped()
{
    Clock::time_point lastFlush = Clock::now();
    Clock::time_point lastReport = lastFlush;
    std::uint64_t reported = 0;
    bool unflushed = false;
    std::string reason;
    for (;;) {
        // Read before draining: the cycle has pushed its last datagram when it is set.
        const bool last = stopping.load(std::memory_order_acquire);
        while (const RecordedDatagram* datagram = queue.Front()) {
            writer.Write(*datagram);
            // Popped only after Write has returned, because the cycle may then overwrite the slot.
            queue.Pop();
            ++written;
            unflushed = true;
        }
        const Clock::time_point now = Clock::now();
        // The last pass flushes whatever the interval says, so a write failure still shows up
        // here.
        if (unflushed && (last || now - lastFlush >= kFlushInterval)) {
            if (!writer.Flush(&reason)) return Fail(reason);
            unflushed = false;
            lastFlush = now;
        }
        if (now - lastReport >= kLossReportInterval) {
            ReportLosses(reported);
            lastReport = now;
        }
        if (last) return;
        std::this_thread::sleep_for(kIdleWait);
    }
}

// Lost is a running total and `reported` the part already announced: with 10 announced and 13
// lost, the message says 3 datagrams.
void Recorder::ReportLosses(std::uint64_t& reported)
{
    const std::uint64_t lost = queue.Lost();
    if (lost == reported) return;
    ShowError("recording: " + Plural(lost - reported) +
              " not recorded in the last second: the disk writes fell behind (the run goes on)");
    reported = lost;
}

void Recorder::Fail(const std::string& reason)
{
    // AfterCycle reads this flag and stops queueing; Stop reads it and leaves out the closing
    // summary.
    failed.store(true, std::memory_order_relaxed);
    ShowError("recording stopped: cannot write " + path + ": " + reason + " (the run goes on)");
}

void Recorder::Stop()
{
    // False when Start never got as far as the thread, and after an earlier Stop, so the
    // destructor may call this again.
    if (!thread.joinable()) return;
    stopping.store(true, std::memory_order_release);
    thread.join();
    // The file is not closed here after a failure; that is left to PcapWriter's destructor.
    // Reading `written` below needs no atomic, as the thread has been joined.
    if (failed.load()) return;
    std::string reason;
    if (!writer.Close(&reason)) return Fail(reason);
    std::string line = "recorded " + Plural(written) + " in " + path;
    if (queue.Lost() > 0) line += "; " + Plural(queue.Lost()) + " not recorded: the disk writes fell behind";
    ShowError(line);
}

}  // namespace vantrel::app
