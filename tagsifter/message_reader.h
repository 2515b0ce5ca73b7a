// The one way Tagsifter reads a received message: every read stays inside the
// message array and inside the received count. Bytes at or past the count read
// as zero, as they would in the cleared array, but a read also says whether it
// needed them, so that a message shorter than its type tags can be reported.
// Keeping every read here matters: AddressSanitizer cannot see a read that
// runs off the array's end into the next field of the same object.
#pragma once

#include <limits.h>
#include <string.h>

namespace vantrel::osc {

// a + b, held at the largest unsigned int instead of wrapping.
inline unsigned int AddSaturating(unsigned int a, unsigned int b)
{
    return b > UINT_MAX - a ? UINT_MAX : a + b;
}

class MessageReader {
public:
    // Reads the first `count` bytes of `bytes`; a count beyond the array is
    // held at its size.
    template <unsigned int N>
    MessageReader(const unsigned char (&bytes)[N], unsigned int count)
        : bytes(bytes), count(count < N ? count : N)
    {
    }

    unsigned int Count() const { return count; }

    // Copies the four bytes at `pos` into `word`; false when any of them lies
    // at or past the count (those read as zero).
    [[nodiscard]] bool ReadWord(unsigned int pos, unsigned char (&word)[4]) const
    {
        if (pos < count && count - pos >= 4) {
            memcpy(word, bytes + pos, 4);
            return true;
        }
        for (unsigned int i = 0; i < 4; ++i) {
            unsigned int at = AddSaturating(pos, i);
            word[i] = at < count ? bytes[at] : 0;
        }
        return false;
    }

    struct String {
        const char* text;     // the string to hand on, always terminated
        unsigned int length;  // characters up to the terminator or the count
        bool terminated;      // a terminator lies before the count
    };

    // The zero-terminated string at `pos`: it ends at its terminator or at the
    // count; one starting at or past the count is empty and unterminated.
    // `text` is the string where it lies when it is terminated there and has
    // at most capacity - 1 characters; otherwise its first characters, at
    // most capacity - 1, are copied to `out` and terminated there, and `text`
    // is `out` (capacity is at least 1). `length` is the full length either way.
    [[nodiscard]] String ReadString(unsigned int pos, char* out, unsigned int capacity) const
    {
        unsigned int left = pos < count ? count - pos : 0;
        const unsigned char* start = bytes + (pos < count ? pos : count);
        const void* end = memchr(start, 0, left);
        bool terminated = end != nullptr;
        unsigned int length =
            terminated ? static_cast<unsigned int>(static_cast<const unsigned char*>(end) - start) : left;
        if (terminated && length < capacity) return {reinterpret_cast<const char*>(start), length, true};
        unsigned int kept = length < capacity - 1 ? length : capacity - 1;
        memcpy(out, start, kept);
        out[kept] = '\0';
        return {out, length, terminated};
    }

private:
    const unsigned char* bytes;
    unsigned int count;
};

}  // namespace vantrel::osc
