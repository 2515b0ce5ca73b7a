// The datagrams on their way from the cycle to the recording's writer: a
// fixed ring of slots for one producer (the cycle) and one consumer (the
// writer thread). Neither side waits for the other or allocates; when the
// ring is full the datagram is counted as lost instead.
#pragma once

#include "wirecatch_contract.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vantrel::app {

struct RecordedDatagram {
    // The most a receiver takes in one datagram.
    static constexpr std::uint32_t kMaxBytes = wirecatch::kDatagramCapacity;

    std::int64_t seconds = 0;  // arrival, since 1970 (UTC)
    std::int32_t microseconds = 0;
    std::uint32_t senderIp = 0;  // network byte order
    std::uint16_t senderPort = 0;
    std::uint32_t length = 0;  // bytes used of `bytes`
    unsigned char bytes[kMaxBytes];
};

class RecordQueue {
public:
    explicit RecordQueue(std::uint32_t capacity);

    // [cycle] The slot to fill next, or null when the ring is full (the
    // loss is then counted). Push makes a filled slot the writer's.
    RecordedDatagram* Reserve();
    void Push();

    // [writer] The oldest datagram not yet taken, or null; Pop gives its
    // slot back.
    const RecordedDatagram* Front();
    void Pop();

    // Datagrams that found the ring full, from the start.
    std::uint64_t Lost() const { return lost.load(std::memory_order_relaxed); }

private:
    std::vector<RecordedDatagram> slots;
    std::atomic<std::uint64_t> head{0};  // next to push; written by the cycle
    std::atomic<std::uint64_t> tail{0};  // next to pop; written by the writer
    std::atomic<std::uint64_t> lost{0};
};

}  // namespace vantrel::app
