// What a channel tree sees of Tagsifter: the indices of its child slots and
// what its GetFloat returns. The program and the tests name these rather than
// the numbers.
#pragma once

namespace vantrel::tagsifter {

// The child slots, in declaration order.
enum Slot : int {
    kMessageSlot = 0,         // Buffer "IN OSC Message (Buffer)"
    kAddressSlot = 1,         // Text "OUT OSC Address Pattern (Text)"
    kTextArgumentsSlot = 2,   // list of Text "OUT OSC Argument (Text)": the s arguments in order
    kValueArgumentsSlot = 3,  // list of Value "OUT OSC Argument (Value)": the i and f arguments
    kTypeTagsSlot = 4,        // Text "OUT OSC Type Tag (optional, Value)"
};
constexpr int kSlotCount = 5;

// The longest message taken, in bytes; the shortest is 6.
constexpr int kMessageCapacity = 1518;

// GetFloat returns the number of arguments decoded (0 or more), or one of:
constexpr int kRefused = -1;  // nothing linked at kMessageSlot, fewer than 6 or more
                              // than 1518 bytes, or a first byte neither # nor /
constexpr int kBundle = -3;   // a bundle, which takes a Sheafsifter

}  // namespace vantrel::tagsifter
