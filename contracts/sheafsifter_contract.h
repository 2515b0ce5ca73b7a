// What a channel tree sees of Sheafsifter: the indices of its child slots and
// what its GetFloat returns. The program and the tests name these rather than
// the numbers.
#pragma once

namespace vantrel::sheafsifter {

// The child slots, in declaration order.
enum Slot : int {
    kPacketSlot = 0,          // Buffer "IN OSC package (Buffer)"
    kTimeStampSlot = 1,       // Value "OUT budle time stamp(Value)": seconds until the bundle is due
    kElementSlot = 2,         // Buffer "OUT OSC Message Buffer": each element in turn
    kDecoderSlot = 3,         // Value "OUT Tagsifter (Value)": evaluated for each element
    kProcessingTreeSlot = 4,  // any type "OUT Processing tree (Any)": called after each element
};
constexpr int kSlotCount = 5;

// The longest packet taken, in bytes; the shortest is 6.
constexpr int kPacketCapacity = 8192;

// GetFloat returns the number of elements decoded (1 for a single message),
// the decoder's own refusal (0 or below) passed on, or one of:
constexpr int kRefused = -1;      // nothing linked at kPacketSlot, fewer than 6 or more than
                                  // 8192 bytes, neither # nor /, or a malformed bundle
constexpr int kNoDecoder = -111;  // nothing linked at kDecoderSlot

}  // namespace vantrel::sheafsifter
