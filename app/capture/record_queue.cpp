/*
 * Shares a ring between two threads through counters that only grow, each stored by one side;
 * modulo the ring's size they give the slot.
 */
#include "record_queue.h"

namespace vantrel::app {

RecordQueue::RecordQueue(std::uint32_t capacity) : slots(capacity) {}

RecordedDatagram* RecordQueue::Reserve()
{
    const std::uint64_t at = head.load(std::memory_order_relaxed);
    // With 4096 slots, head 5000 and tail 904 mean full.
    if (at - tail.load(std::memory_order_acquire) >= slots.size()) {
        lost.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    return &slots[at % slots.size()];
}

// The release makes the slot's contents visible to Front's acquire, so fill it first.
void RecordQueue::Push() { head.store(head.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

const RecordedDatagram* RecordQueue::Front()
{
    const std::uint64_t at = tail.load(std::memory_order_relaxed);
    if (at == head.load(std::memory_order_acquire)) return nullptr;
    return &slots[at % slots.size()];
}

void RecordQueue::Pop() { tail.store(tail.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

}  // namespace vantrel::app
