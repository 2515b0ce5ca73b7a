// What the receiver took in a cycle that no message line shows: a datagram
// that is no OSC message or bundle, a message the decoders refused, a bundle
// whose walk stopped before its end (a bundle inside it, which the walker
// does not open), and a datagram longer than the receiver takes.
#pragma once

#include "cycle.h"
#include "datagram_event.h"
#include "oversize_peek.h"
#include "tree.h"

#include <cstdint>
#include <optional>

namespace vantrel::app {

class DatagramCheck {
public:
    // Watches the first receiver of `tree` and its Buffer output.
    explicit DatagramCheck(const Tree& tree);

    // Before each cycle: the size of a datagram waiting, which the receiver
    // may refuse as too long. [cycle] Allocates nothing.
    void BeforeCycle();
    // In the cycle, from a receiver that is no socket of this process: the
    // size and sender of the datagram it refused, in place of the peek's.
    void Told(std::uint32_t address, std::uint16_t port, std::uint32_t size)
    {
        peekedAddress = address;
        peekedPort = port;
        peekedSize = size;
    }
    // After each cycle, with the number of messages the monitors reported in
    // it: what the receiver took that those do not show; null when nothing.
    // [cycle] Allocates nothing.
    const DatagramEvent* Check(const Cycle& cycle, int messagesReported);

    std::uint64_t TooLong() const { return tooLong; }
    // Whether the last checked cycle took a datagram, and from whom.
    bool Took() const { return took; }
    const char* SenderIp() const { return event.senderIp; }
    int SenderPort() const { return event.senderPort; }

private:
    Tarv_Channel* receiver = nullptr;
    int receiverEntry = -1;
    Tarv_BufferChannel* packet = nullptr;
    Tarv_TextChannel* senderIp = nullptr;
    Quen_FloatChannel* senderPort = nullptr;
    std::optional<int> port;
    OversizePeek peek;
    std::uint64_t cycles = 0;
    bool found = false;
    std::uint32_t peekedSize = 0;
    std::uint32_t peekedAddress = 0;
    std::uint16_t peekedPort = 0;
    DatagramEvent event{};
    char peekedIp[16] = {};
    std::uint64_t tooLong = 0;
    bool took = false;
};

// The elements of the bundle in `bytes` as the walker would take them: their
// count, up to the first whose size runs past the end; the element `at`
// (from 1) in `element` when there is one.
int CountBundleElements(const unsigned char* bytes, std::uint32_t count, int at,
                        const unsigned char*& element, std::uint32_t& elementSize);

}  // namespace vantrel::app
