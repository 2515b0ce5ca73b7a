#include "float_bits.h"

#include <cstring>

namespace vantrel::test {
namespace {

// Names the protected current value, so that it can be read in place.
struct CurrentValueOf : Quen_FloatChannel {
    static constexpr float Quen_FloatChannel::*kMember = &CurrentValueOf::currentValue;
};

}  // namespace

std::uint32_t Bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float FromBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint32_t StoredBits(const Quen_FloatChannel& channel)
{
    std::uint32_t bits;
    std::memcpy(&bits, &(channel.*CurrentValueOf::kMember), sizeof bits);
    return bits;
}

}  // namespace vantrel::test
