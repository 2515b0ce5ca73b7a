// What a channel tree sees of Wirecatch: the indices of its child slots, its
// decode modes and what its GetFloat returns. The program and the tests name
// these rather than the numbers.
#pragma once

namespace vantrel::wirecatch {

// The child slots, in declaration order; each holds one channel.
enum Slot : int {
    kLocalIpSlot = 0,     // Text "IN local IP address", read at the first evaluation
    kLocalPortSlot = 1,   // Value "IN local port", read at the first evaluation
    kDecodeModeSlot = 2,  // Value "IN interpretation decodeMode (value)", read per datagram
    kTextSlot = 3,        // Text "OUT data (text)": modes 0 and 5
    kValueSlot = 4,       // Value "OUT data (value)": mode 1
    kVectorSlot = 5,      // Value Vector "OUT data (vector)": mode 2
    kMatrixSlot = 6,      // Matrix "OUT data (matrix)": mode 3
    kBufferSlot = 7,      // Buffer "OUT bufffer": mode 4
    kSenderIpSlot = 8,    // Text "OUT sender IP address (text)", every datagram
    kSenderPortSlot = 9,  // Value "OUT sender port (value)", every datagram
};
constexpr int kSlotCount = 10;

// The decode modes, the value at kDecodeModeSlot.
enum DecodeMode : int {
    kTextMode = 0,    // the datagram as text
    kValueMode = 1,   // a 4-byte datagram as one little-endian float
    kVectorMode = 2,  // a 12-byte datagram as three
    kMatrixMode = 3,  // a 64-byte datagram as sixteen
    kPacketMode = 4,  // the bytes unchanged, for the OSC decoders
    kHexMode = 5,     // the bytes as hexadecimal text
};

// The longest datagram handed out; a longer one fails with WSAEMSGSIZE.
constexpr int kDatagramCapacity = 1518;

// GetFloat returns the byte count handed out, 0 when nothing was (no datagram
// waiting, or one of the wrong length in modes 1 to 3), or a Winsock error
// code negated. A local IP address of more than 15 characters is refused
// with this one, WSAEADDRNOTAVAIL negated.
constexpr int kAddressTooLong = -10049;

}  // namespace vantrel::wirecatch
