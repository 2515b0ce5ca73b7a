// IPv4 datagrams that were split into fragments on the way, put together
// again from the pieces a capture holds, as a receiving kernel would. Bounded:
// at most 64 datagrams wait for their pieces, none longer than 30 seconds of
// capture time; the pieces of a datagram that is never completed are counted.
#pragma once

#include <bitset>
#include <cstdint>
#include <deque>
#include <vector>

namespace vantrel::app {

// One piece, as its IPv4 header places it.
struct Ipv4Fragment {
    std::uint32_t source = 0;  // the addresses as they stand in the header
    std::uint32_t destination = 0;
    std::uint16_t id = 0;
    std::uint32_t offset = 0;              // in bytes
    bool more = false;                     // the more-fragments flag: not the last piece
    const unsigned char* bytes = nullptr;  // what follows the IPv4 header
    std::uint32_t length = 0;
};

class FragmentReassembly {
public:
    // Adds a piece seen at `nanoseconds`; `selected` is the capture filter's
    // answer for it, which counts for the first piece (the one with the UDP
    // header). True when the piece completed its datagram: Whole() then holds
    // what followed the IPv4 header, UDP header first, until the next Add.
    bool Add(const Ipv4Fragment& piece, std::int64_t nanoseconds, bool selected);
    const std::vector<unsigned char>& Whole() const { return whole; }
    bool WholeSelected() const { return wholeSelected; }

    // The capture has ended: the datagrams still waiting are given up.
    void Finish();
    // Pieces of datagrams given up so far (never completed, waited too long,
    // pushed out to keep the bound, or placed past 64 KiB).
    std::uint64_t Abandoned() const { return abandoned; }

private:
    static constexpr std::uint32_t kMaxBytes = 65535 - 20;
    struct Pending {
        std::uint32_t source = 0;
        std::uint32_t destination = 0;
        std::uint16_t id = 0;
        std::int64_t firstSeen = 0;
        std::uint64_t pieces = 0;
        std::int64_t total = -1;  // known once the last piece came
        bool selected = false;
        std::vector<unsigned char> bytes;
        std::bitset<(kMaxBytes + 7) / 8> units;  // the 8-byte units received
    };

    Pending& Find(const Ipv4Fragment& piece, std::int64_t nanoseconds);
    static bool Complete(const Pending& pending);
    void GiveUpOlderThan(std::int64_t nanoseconds);

    std::deque<Pending> waiting;  // oldest first
    std::vector<unsigned char> whole;
    bool wholeSelected = false;
    std::uint64_t abandoned = 0;
};

}  // namespace vantrel::app
