#include "recorder.h"

#include "receiver_settings.h"
#include "receiver_status.h"
#include "user_error.h"
#include "wirecatch_contract.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstring>

namespace vantrel::app {
namespace {

using Clock = std::chrono::steady_clock;

// A few seconds of datagrams at the default rate of one per cycle.
constexpr std::uint32_t kQueueSlots = 4096;
constexpr auto kFlushInterval = std::chrono::milliseconds(500);
constexpr auto kLossReportInterval = std::chrono::seconds(1);
constexpr auto kIdleWait = std::chrono::milliseconds(2);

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
    // Read as the receiver will read them at its first evaluation.
    const ReceiverStatus settings = ReadReceivers(tree).front();
    if (receiverEntry < 0 || settings.mode != wirecatch::kPacketMode) {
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

    in_addr address{};  // 0.0.0.0, every interface, unless the receiver names one
    inet_pton(AF_INET, settings.ip.c_str(), &address);
    if (!writer.Open(path, address.s_addr, static_cast<std::uint16_t>(settings.port), error)) return 1;
    thread = std::thread([this] { WriteUntilStopped(); });
    return 0;
}

void Recorder::AfterCycle(const Cycle& cycle)
{
    if (failed.load(std::memory_order_relaxed)) return;
    const float result = cycle.Result(receiverEntry);
    if (!(result > 0.0f)) return;
    const auto length = static_cast<std::uint32_t>(result);
    // The buffer holds this cycle's datagram only when the receiver handed one over.
    if (length > RecordedDatagram::kMaxBytes || buffer->GetByteCount() != length) return;
    RecordedDatagram* slot = queue.Reserve();
    if (!slot) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    slot->seconds = micros / 1000000;
    slot->microseconds = static_cast<std::int32_t>(micros % 1000000);
    const char* ip = senderIp->GetText();
    in_addr address{};
    slot->senderIp = ip && inet_pton(AF_INET, ip, &address) == 1 ? address.s_addr : 0;
    const float port = senderPort->GetFloat();
    slot->senderPort = port >= 0.0f && port < 65536.0f ? static_cast<std::uint16_t>(port) : 0;
    slot->length = length;
    std::memcpy(slot->bytes, buffer->GetData(), length);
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
            queue.Pop();
            ++written;
            unflushed = true;
        }
        const Clock::time_point now = Clock::now();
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
    failed.store(true, std::memory_order_relaxed);
    ShowError("recording stopped: cannot write " + path + ": " + reason + " (the run goes on)");
}

void Recorder::Stop()
{
    if (!thread.joinable()) return;
    stopping.store(true, std::memory_order_release);
    thread.join();
    if (failed.load()) return;
    std::string reason;
    if (!writer.Close(&reason)) return Fail(reason);
    std::string line = "recorded " + Plural(written) + " in " + path;
    if (queue.Lost() > 0) line += "; " + Plural(queue.Lost()) + " not recorded: the disk writes fell behind";
    ShowError(line);
}

}  // namespace vantrel::app
