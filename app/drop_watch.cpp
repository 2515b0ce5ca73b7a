/*
 * Polls each receiver's drop count on its own thread and reports the growth since the last one
 * printed. Start fills the receivers and their counts before it creates the thread that reads
 * them; Stop sets the flag under the mutex, wakes the thread and joins it.
 */
#include "drop_watch.h"

#include "socket_drops.h"

#include <chrono>

namespace vantrel::app {

void DropWatch::Start(std::vector<Receiver> watched)
{
    if (watched.empty() || !SocketDrops(watched.front().port)) return;
    receivers = std::move(watched);
    counted.assign(receivers.size(), 0);
    thread = std::thread([this] { Watch(); });
}

void DropWatch::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

void DropWatch::Watch()
{
    std::unique_lock<std::mutex> lock(mutex);
    // The lock is released only during the wait. The flag is also tested before sleeping, so a
    // stop set during a pass ends the loop without another second's wait.
    while (!wake.wait_for(lock, std::chrono::seconds(1), [this] { return stopping; })) {
        for (std::size_t i = 0; i < receivers.size(); ++i) {
            // An unreadable count becomes 0, which the next check skips, leaving counted as it
            // was. With 100 counted, a reading of 130 reports 30.
            std::uint64_t drops = SocketDrops(receivers[i].port).value_or(0);
            if (drops <= counted[i]) continue;
            const std::string line =
                Line(drops - counted[i], receivers.size() > 1 ? receivers[i].where : "", rate) + "\n";
            std::fwrite(line.data(), 1, line.size(), stream);
            std::fflush(stream);
            counted[i] = drops;
        }
    }
}

std::string DropWatch::Line(std::uint64_t dropped, const std::string& where, double rate)
{
    std::string line = "vantrel: " + std::to_string(dropped) + (dropped == 1 ? " datagram" : " datagrams") +
                       " dropped" + (where.empty() ? "" : " on " + where) +
                       " in the last second: the queue was full ";
    if (rate > 0.0) {
        char hz[32];
        std::snprintf(hz, sizeof hz, "%g", rate);
        return line + "(one datagram per cycle at --rate " + hz + "); raise --rate or send bundles";
    }
    return line + "(one datagram per cycle, cycles back to back); send bundles";
}

}  // namespace vantrel::app
