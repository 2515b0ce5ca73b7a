// `run --record FILE`: every datagram the tree's first receiver hands to the
// tree goes to a capture file. The cycle only copies the datagram into a
// bounded queue; a thread of the recorder's own opens and writes the file
// and flushes it at least twice a second, and a second thread says once a
// second what the queue could not take and when the file fails. The run
// never waits for the file, and stopping waits for it a bounded time: a
// writer blocked in the system (a reader that stopped reading a FIFO, a hung
// mount) is left behind and what it had not written counted as not recorded.
#pragma once

#include "run_loop.h"
#include "tree.h"

#include <memory>
#include <string>
#include <thread>

namespace vantrel::app {

class Recorder final : public CycleWatcher {
public:
    Recorder() = default;
    // Stops as Stop does.
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Watches the first receiver of `tree`, linking host channels to its
    // buffer and sender slots where they are empty, and starts the writer on
    // `path`. Returns 0, or the exit code with the reason: 2 when the tree
    // gives no datagrams to record (no receiver, not in mode 4), 1 when the
    // file cannot be written. A file whose opening does not end within a
    // moment (a FIFO without a reader) is written once it opens.
    int Start(Tree& tree, const std::string& path, std::string* error);

    // [cycle] Queues the datagram the receiver took in this cycle, if any.
    void AfterCycle(const Cycle& cycle) override;

    // Writes what is queued, closes the file and says how many datagrams it
    // holds and how many were not recorded, and why. Call after the last
    // cycle.
    void Stop();

private:
    struct Shared;

    std::shared_ptr<Shared> shared;  // the writer's too: it outlives a recorder that left its writer behind
    int receiverEntry = -1;
    Tarv_BufferChannel* buffer = nullptr;
    Tarv_TextChannel* senderIp = nullptr;
    Quen_FloatChannel* senderPort = nullptr;
    std::thread writer;
    std::thread reporter;
};

}  // namespace vantrel::app
