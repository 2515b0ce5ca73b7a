// The bits of 32-bit floats, of what a float channel stores, and the bytes
// of floats as the receiver takes them (the host's little-endian order). A float
// returned by value on i686 travels in an x87 register, which turns a
// signalling NaN into a quiet one (7F800001 comes back 7FC00001): a test that
// checks every bit reads the stored float from memory (StoredBits) and builds
// its inputs from bit patterns, never from a float returned by value.
#pragma once

#include "host_channel.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace vantrel::test {

std::uint32_t Bits(float value);
float FromBits(std::uint32_t bits);

// The bits of the channel's current value, as it holds them.
std::uint32_t StoredBits(const Quen_FloatChannel& channel);

// Each value's four bytes in little-endian order, one after the other.
std::string LittleEndianFloats(std::initializer_list<float> values);
std::string LittleEndianWords(std::initializer_list<std::uint32_t> words);

}  // namespace vantrel::test
