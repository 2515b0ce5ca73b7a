// `run --record FILE`: every datagram the tree's first receiver hands to the
// tree goes to a capture file. The cycle only copies the datagram into a
// bounded queue; a thread of the recorder's own writes the file, flushes it
// at least twice a second and says when the queue overflows or the disk
// fails. The run never waits for the disk.
#pragma once

#include "pcap_writer.h"
#include "record_queue.h"
#include "run_loop.h"
#include "tree.h"

#include <atomic>
#include <string>
#include <thread>

namespace vantrel::app {

class Recorder final : public CycleWatcher {
public:
    Recorder();
    // Stops as Stop does.
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Watches the first receiver of `tree`, linking host channels to its
    // buffer and sender slots where they are empty, creates `path` and starts
    // the writer. Returns 0, or the exit code with the reason: 2 when the
    // tree gives no datagrams to record (no receiver, not in mode 4), 1 when
    // the file cannot be written.
    int Start(Tree& tree, const std::string& path, std::string* error);

    // [cycle] Queues the datagram the receiver took in this cycle, if any.
    void AfterCycle(const Cycle& cycle) override;

    // Writes what is queued, closes the file and says how many datagrams it
    // holds (and how many were lost). Call after the last cycle.
    void Stop();

private:
    void WriteUntilStopped();
    // Says how many datagrams found the queue full since the last time.
    void ReportLosses(std::uint64_t& reported);
    void Fail(const std::string& reason);

    RecordQueue queue;
    PcapWriter writer;
    std::string path;
    int receiverEntry = -1;
    Tarv_BufferChannel* buffer = nullptr;
    Tarv_TextChannel* senderIp = nullptr;
    Quen_FloatChannel* senderPort = nullptr;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> failed{false};
    std::uint64_t written = 0;  // the writer's
};

}  // namespace vantrel::app
