/*
 * Lays out datagrams in OSC's wire format: a fixed head is copied, then the two numbers that vary
 * are written behind it. EncodeDatagram sends a lone message straight to the output, and for a
 * bundle repeats EncodeMessage behind a size field.
 */
#include "workload.h"

#include <cstring>

namespace vantrel::flood {
namespace {

// Shifts give the same bytes on any host: 0x01020304 becomes 1, 2, 3, 4.
void PutBigEndian(unsigned char* out, std::uint32_t value)
{
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

//        /  f  l  o  o  d \0 \0  ,  i  i \0
constexpr unsigned char kHead[] = {'/', 'f', 'l', 'o', 'o', 'd', 0, 0, ',', 'i', 'i', 0};
static_assert(sizeof kHead + 8 == kMessageBytes);

void EncodeMessage(std::uint32_t seq, std::uint32_t index, unsigned char* out)
{
    std::memcpy(out, kHead, sizeof kHead);
    PutBigEndian(out + sizeof kHead, seq);
    PutBigEndian(out + sizeof kHead + 4, index);
}

}  // namespace

std::size_t EncodeDatagram(std::uint32_t seq, unsigned char* out)
{
    if (MessagesIn(seq) == 1) {
        EncodeMessage(seq, 0, out);
        return kMessageBytes;
    }
    //        #  b  u  n  d  l  e \0   time tag 1: immediately
    constexpr unsigned char kBundleHead[] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    std::memcpy(out, kBundleHead, sizeof kBundleHead);
    unsigned char* element = out + sizeof kBundleHead;
    for (int k = 0; k < kBundleSize; ++k) {
        // The size leaves out its own four bytes: 20, though the element takes 24.
        PutBigEndian(element, kMessageBytes);
        EncodeMessage(seq, static_cast<std::uint32_t>(k), element + 4);
        element += 4 + kMessageBytes;
    }
    // 16 + 8 * 24 = 208 bytes.
    return kBundleBytes;
}

}  // namespace vantrel::flood
