// The flood's datagrams, shared by the sender and the checker: datagram
// `seq` is one message `/flood ,ii seq 0` when `seq` is even and a bundle of
// eight messages `/flood ,ii seq k` (k = 0..7) when it is odd, so that both
// kinds run through the whole flood and each message names its own place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel::flood {

// The receiver hands `i` arguments out as floats: exact below 2^24.
constexpr std::uint32_t kMaxDatagrams = 1u << 24;
constexpr int kBundleSize = 8;
// The sender notes the time of every kMarkEvery-th datagram: about 2 ms apart
// at full speed, a few hundred marks for a burst of 10^5.
constexpr std::uint32_t kMarkEvery = 256;

// "/flood\0\0" ",ii\0" seq k
constexpr std::size_t kMessageBytes = 8 + 4 + 4 + 4;
// "#bundle\0", time tag, then each element's size and bytes.
constexpr std::size_t kBundleBytes = 8 + 8 + kBundleSize * (4 + kMessageBytes);

constexpr int MessagesIn(std::uint32_t seq) { return seq % 2 == 0 ? 1 : kBundleSize; }

constexpr std::size_t BytesOf(std::uint32_t seq)
{
    return MessagesIn(seq) == 1 ? kMessageBytes : kBundleBytes;
}

// Messages in datagrams 0 to count - 1.
constexpr std::uint64_t MessagesInFirst(std::uint32_t count)
{
    return count / 2 + static_cast<std::uint64_t>(count / 2) * kBundleSize + count % 2;
}

// Writes datagram `seq` into `out`, which holds kBundleBytes; its length.
std::size_t EncodeDatagram(std::uint32_t seq, unsigned char* out);

}  // namespace vantrel::flood
