/*
 * Collects fragments by source, destination and id until every 8-byte unit up to the datagram's
 * end has come. Add first drops what waited too long, then files the piece and, when it was the
 * one missing, moves the bytes to `whole` and forgets the entry.
 */
#include "fragment_reassembly.h"

#include <algorithm>
#include <cstring>

namespace vantrel::app {
namespace {

constexpr std::size_t kMaxWaiting = 64;
constexpr std::int64_t kLongestWait = 30LL * 1000000000;  // as Linux's ipfrag_time

}  // namespace

bool FragmentReassembly::Add(const Ipv4Fragment& piece, std::int64_t nanoseconds, bool selected)
{
    // The wait runs from a datagram's first piece seen: one at 40 s gives up those begun before 10
    // s.
    GiveUpOlderThan(nanoseconds - kLongestWait);
    const std::uint64_t end = std::uint64_t{piece.offset} + piece.length;
    // Every piece but the last covers whole 8-byte units; none reaches past the largest datagram.
    if (end > kMaxBytes || (piece.more && piece.length % 8 != 0)) {
        ++abandoned;
        return false;
    }
    Pending& pending = Find(piece, nanoseconds);
    ++pending.pieces;
    if (pending.bytes.size() < end) pending.bytes.resize(end);
    if (piece.length > 0) std::memcpy(pending.bytes.data() + piece.offset, piece.bytes, piece.length);
    // A piece at offset 1480 with 520 bytes ends at 2000 and sets units 185 to 249. A repeated
    // piece sets the same bits again, so duplicates do no more than raise `pieces`.
    for (std::uint64_t unit = piece.offset / 8; unit < (end + 7) / 8; ++unit) pending.units.set(unit);
    if (!piece.more) pending.total = static_cast<std::int64_t>(end);
    if (piece.offset == 0) pending.selected = selected;
    if (!Complete(pending)) return false;

    whole.assign(pending.bytes.begin(), pending.bytes.begin() + pending.total);
    wholeSelected = pending.selected;
    waiting.erase(waiting.begin() + (&pending - &waiting.front()));
    return true;
}

FragmentReassembly::Pending& FragmentReassembly::Find(const Ipv4Fragment& piece, std::int64_t nanoseconds)
{
    for (Pending& pending : waiting)
        if (pending.source == piece.source && pending.destination == piece.destination &&
            pending.id == piece.id)
            return pending;
    // A 65th datagram pushes out the one that began first, and its pieces count as abandoned.
    if (waiting.size() == kMaxWaiting) {
        abandoned += waiting.front().pieces;
        waiting.pop_front();
    }
    Pending& added = waiting.emplace_back();
    added.source = piece.source;
    added.destination = piece.destination;
    added.id = piece.id;
    added.firstSeen = nanoseconds;
    return added;
}

bool FragmentReassembly::Complete(const Pending& pending)
{
    // Until the last piece has come, `total` is -1 and the datagram's end is unknown.
    if (pending.total < 0 || pending.bytes.size() < static_cast<std::size_t>(pending.total)) return false;
    for (std::int64_t unit = 0; unit < (pending.total + 7) / 8; ++unit)
        if (!pending.units.test(static_cast<std::size_t>(unit))) return false;
    return true;
}

void FragmentReassembly::GiveUpOlderThan(std::int64_t nanoseconds)
{
    while (!waiting.empty() && waiting.front().firstSeen < nanoseconds) {
        abandoned += waiting.front().pieces;
        waiting.pop_front();
    }
}

// Capture times stay below INT64_MAX, so this empties the queue.
void FragmentReassembly::Finish() { GiveUpOlderThan(INT64_MAX); }

}  // namespace vantrel::app
