// The size and sender of the datagram waiting at the receiver's socket, seen
// without taking it: the receiver refuses a datagram longer than it takes
// and the system drops it, so its size is learnt before the receive. Linux
// only (the socket is found among the process's own by its port); elsewhere
// nothing is known.
#pragma once

#include <cstdint>

namespace vantrel::app {

// The socket stays the receiver's: it is neither read nor closed here.
class OversizePeek {
public:
    // Looks for the UDP socket bound to `port` in this process once; false
    // when there is none (or on a system without the peek).
    bool Find(int port);
    // The next waiting datagram's size, or 0 when none waits; its sender
    // when it is longer than the receiver takes. [cycle] One system call (a
    // second for such a datagram), allocates nothing.
    std::uint32_t Next(std::uint32_t& senderAddress, std::uint16_t& senderPort);

private:
    int fd = -1;
};

}  // namespace vantrel::app
