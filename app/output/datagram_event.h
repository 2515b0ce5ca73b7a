// A datagram the receiver took (or refused) that no message line shows: what
// the line of datagram_line.h and the per-sender report are made from.
#pragma once

#include <cstdint>

namespace vantrel::app {

struct DatagramEvent {
    enum class Kind { NotOsc, MessageRefused, BundleShort, BundleCut, TooLong };
    Kind kind;
    // The sender, as the receiver wrote it (TooLong: as the peek saw it; "" when unknown).
    const char* senderIp;
    int senderPort;
    // The datagram as the receiver handed it out (not for TooLong).
    const unsigned char* bytes;
    std::uint32_t size;  // TooLong: 0 when the system does not tell it
    // BundleCut: the bundle's elements, how many were shown, and the element
    // (from 1) where the walk stopped, with its first byte.
    int elements;
    int shown;
    int stoppedAt;
    bool nestedBundle;
};

}  // namespace vantrel::app
