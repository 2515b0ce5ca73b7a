/*
 * Converts between floats and their bit patterns by copying memory, and builds little-endian byte
 * strings from either. LittleEndianFloats passes each value through Bits to LittleEndianWords.
 */
#include "float_bits.h"

#include <cstring>

namespace vantrel::test {
namespace {

// Names the protected current value, so that it can be read in place.
struct CurrentValueOf : Quen_FloatChannel {
    // Access to a protected member must be named through the derived class; the resulting pointer
    // still applies to any Quen_FloatChannel.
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

std::string LittleEndianWords(std::initializer_list<std::uint32_t> words)
{
    std::string bytes;
    // Lowest byte first: 0x3F800000 (1.0f) gives 00 00 80 3F.
    for (std::uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((word >> shift) & 0xffu));
    return bytes;
}

std::string LittleEndianFloats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float value : values) bytes += LittleEndianWords({Bits(value)});
    return bytes;
}

}  // namespace vantrel::test
