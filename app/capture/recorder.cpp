#include "recorder.h"

#include "pcap_writer.h"
#include "receiver_settings.h"
#include "receiver_status.h"
#include "record_queue.h"
#include "signal_text.h"
#include "stop_signal.h"
#include "user_error.h"
#include "wirecatch_contract.h"

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace vantrel::app {
namespace {

using Clock = std::chrono::steady_clock;

// A few seconds of datagrams at the default rate of one per cycle.
constexpr std::uint32_t kQueueSlots = 4096;
constexpr auto kFlushInterval = std::chrono::milliseconds(500);
constexpr auto kLossReportInterval = std::chrono::seconds(1);
constexpr auto kIdleWait = std::chrono::milliseconds(2);
// How long the start waits for the file to open, and the stop for the writer.
constexpr auto kOpenWait = std::chrono::seconds(1);
constexpr auto kStopWait = std::chrono::seconds(2);

std::string Plural(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " datagram" : " datagrams");
}

}  // namespace

struct Recorder::Shared {
    explicit Shared(std::string path) : queue(kQueueSlots), path(std::move(path)) {}

    void Write(std::uint32_t receiverIp, std::uint16_t receiverPort);
    void Report();
    // The account as it stands, for a program ended at once by a second stop
    // signal: only async-signal-safe calls.
    void WriteAccountAtOnce() const;

    RecordQueue queue;
    PcapWriter file;
    const std::string path;
    std::atomic<bool> stopping{false};
    std::atomic<bool> failed{false};        // nothing more is queued; `reason` says why
    std::atomic<std::uint64_t> taken{0};    // the datagrams the receiver handed to the tree
    std::atomic<std::uint64_t> flushed{0};  // the datagrams handed to the system
    std::mutex lock;                        // guards what follows
    std::condition_variable changed;
    enum class Open { Pending, Done, Failed } open = Open::Pending;
    bool written = false;   // the writer has ended
    bool reporting = true;  // the reporter goes on
    std::string reason;
};

void Recorder::Shared::Write(std::uint32_t receiverIp, std::uint16_t receiverPort)
{
    std::string why;
    bool opened = file.Open(path, receiverIp, receiverPort, &why);
    std::unique_lock<std::mutex> held(lock);
    open = opened ? Open::Done : Open::Failed;
    if (!opened) {
        reason = why;
        failed = true;
    }
    held.unlock();
    changed.notify_all();

    Clock::time_point lastFlush = Clock::now();
    std::uint64_t count = 0;
    bool unflushed = false;
    while (opened) {
        // Read before draining: the cycle has pushed its last datagram when it is set.
        const bool last = stopping.load(std::memory_order_acquire);
        while (const RecordedDatagram* datagram = queue.Front()) {
            file.Write(*datagram);
            queue.Pop();
            ++count;
            unflushed = true;
        }
        const Clock::time_point now = Clock::now();
        if (last || (unflushed && now - lastFlush >= kFlushInterval)) {
            bool ok = last ? file.Close(&why) : file.Flush(&why);
            if (!ok) {
                held.lock();
                reason = "cannot write " + path + ": " + why;
                failed = true;
                held.unlock();
                break;
            }
            flushed = count;
            unflushed = false;
            lastFlush = now;
        }
        if (last) break;
        std::this_thread::sleep_for(kIdleWait);
    }
    held.lock();
    written = true;
    held.unlock();
    changed.notify_all();
}

// Once a second, what found the queue full; once, a failure. From a thread
// of its own, so that a writer blocked in the system is said as it happens.
void Recorder::Shared::Report()
{
    std::uint64_t reported = 0;
    bool failureSaid = false;
    std::unique_lock<std::mutex> held(lock);
    while (reporting) {
        changed.wait_for(held, kLossReportInterval, [this] { return !reporting; });
        if (failed && !failureSaid) {
            failureSaid = true;
            ShowError("recording stopped: " + reason + " (the run goes on)");
        }
        const std::uint64_t lost = queue.Lost();
        if (lost == reported || failed || !reporting) continue;
        ShowError("recording: " + Plural(lost - reported) +
                  " not recorded in the last second: the disk writes fell behind (the run goes on)");
        reported = lost;
    }
}

void Recorder::Shared::WriteAccountAtOnce() const
{
    const std::uint64_t recorded = flushed.load();
    SignalText line;
    line.Add("vantrel: recorded ").Add(recorded).Add(recorded == 1 ? " datagram in " : " datagrams in ");
    line.Add(path.c_str())
        .Add("; ")
        .Add(taken.load() - recorded)
        .Add(" not recorded: the run was ended at once\n");
    line.Write(2);
}

Recorder::~Recorder() { Stop(); }

int Recorder::Start(Tree& tree, const std::string& path, std::string* error)
{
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
    shared = std::make_shared<Shared>(path);
    const auto port = static_cast<std::uint16_t>(settings.port);
    writer = std::thread([state = shared, ip = address.s_addr, port] { state->Write(ip, port); });
    {
        std::unique_lock<std::mutex> held(shared->lock);
        shared->changed.wait_for(held, kOpenWait, [this] { return shared->open != Shared::Open::Pending; });
        if (shared->open == Shared::Open::Failed) {
            *error = shared->reason;
            held.unlock();
            writer.join();
            shared.reset();
            return 1;
        }
    }
    reporter = std::thread([state = shared] { state->Report(); });
    SetLastWords([](const void* state) { static_cast<const Shared*>(state)->WriteAccountAtOnce(); },
                 shared.get());
    return 0;
}

void Recorder::AfterCycle(const Cycle& cycle)
{
    const float result = cycle.Result(receiverEntry);
    if (!(result > 0.0f)) return;
    const auto length = static_cast<std::uint32_t>(result);
    // The buffer holds this cycle's datagram only when the receiver handed one over.
    if (length > RecordedDatagram::kMaxBytes || buffer->GetByteCount() != length) return;
    shared->taken.fetch_add(1, std::memory_order_relaxed);
    if (shared->failed.load(std::memory_order_relaxed)) return;  // counted as not recorded
    RecordedDatagram* slot = shared->queue.Reserve();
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
    shared->queue.Push();
}

void Recorder::Stop()
{
    if (!writer.joinable()) return;
    shared->stopping.store(true, std::memory_order_release);
    std::unique_lock<std::mutex> held(shared->lock);
    const bool ended = shared->changed.wait_for(held, kStopWait, [this] { return shared->written; });
    shared->reporting = false;
    held.unlock();
    shared->changed.notify_all();
    reporter.join();
    SetLastWords(nullptr, nullptr);
    if (ended) {
        writer.join();
    } else {
        // Blocked in the system, where nothing can stop it: it keeps its
        // state, and the program ends without the clean-up that would wait.
        writer.detach();
        LeaveThreadBehind();
    }

    const std::uint64_t recorded = shared->flushed.load();
    const std::uint64_t missing = shared->taken.load() - recorded;
    std::string line = "recorded " + Plural(recorded) + " in " + shared->path;
    held.lock();
    if (shared->failed)
        line += "; " + std::to_string(missing) + " not recorded after the error (" + shared->reason + ")";
    else if (!ended)
        line +=
            "; " + std::to_string(missing) +
            " not recorded: the file took no writes in the last 2 s (a reader that stopped reading, a hung "
            "disk)";
    else if (missing > 0)
        line += "; " + std::to_string(missing) + " not recorded: the disk writes fell behind";
    held.unlock();
    ShowError(line);
}

}  // namespace vantrel::app
