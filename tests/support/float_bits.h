// The bits of 32-bit floats, and of what a float channel stores. A float
// returned by value on i686 travels in an x87 register, which turns a
// signalling NaN into a quiet one (7F800001 comes back 7FC00001): a test that
// checks every bit reads the stored float from memory (StoredBits) and builds
// its inputs from bit patterns, never from a float returned by value.
#pragma once

#include "host_channel.h"

#include <cstdint>

namespace vantrel::test {

std::uint32_t Bits(float value);
float FromBits(std::uint32_t bits);

// The bits of the channel's current value, as it holds them.
std::uint32_t StoredBits(const Quen_FloatChannel& channel);

}  // namespace vantrel::test
