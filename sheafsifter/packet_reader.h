// The one way Sheafsifter reads a received packet: every read stays inside
// the received count, which itself is held at the array's size. This matters
// because the packet array is larger than most packets and is followed by
// other fields: AddressSanitizer cannot see a read past the count inside it.
#pragma once

#include <string.h>

namespace vantrel::osc {

class PacketReader {
public:
    // Reads the first `count` bytes of `bytes`; a count beyond the array is
    // held at its size.
    template <unsigned int N>
    PacketReader(const unsigned char (&bytes)[N], unsigned int count)
        : bytes(bytes), count(count < N ? count : N)
    {
    }

    unsigned int Count() const { return count; }

    // The number of received bytes from `pos` on; 0 at or past the count.
    unsigned int Left(unsigned int pos) const { return pos < count ? count - pos : 0; }

    // The byte at `pos`, or 0 at or past the count.
    unsigned char At(unsigned int pos) const { return pos < count ? bytes[pos] : 0; }

    // The `length` bytes from `pos` on, or null when they do not all lie
    // within the count. Length 0 gives the position itself when it is inside
    // or at the end.
    [[nodiscard]] const unsigned char* Span(unsigned int pos, unsigned int length) const
    {
        if (pos > count || length > count - pos) return nullptr;
        return bytes + pos;
    }

    // Copies the four bytes at `pos` into `word`, as they stand; false, and
    // `word` untouched, when they do not all lie within the count.
    [[nodiscard]] bool ReadWord(unsigned int pos, unsigned char (&word)[4]) const
    {
        const unsigned char* at = Span(pos, 4);
        if (!at) return false;
        // One four-byte copy: four byte stores, read back at once as one
        // word, would stall that read.
        memcpy(word, at, 4);
        return true;
    }

private:
    const unsigned char* bytes;
    unsigned int count;
};

}  // namespace vantrel::osc
