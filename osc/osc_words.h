// The two word operations that Tagsifter and Sheafsifter both expose as
// virtual members: one definition, compiled into each module.
#pragma once

#include <stdint.h>
#include <string.h>

namespace vantrel::osc {

// Reverses the four bytes at p in place: a big-endian word to host order on
// the little-endian processors the plug-ins run on.
inline void Swap4(char* p)
{
    // One word load and store: the compiler makes this a single byte swap
    // wherever it is inlined, which it does not always see in byte moves.
    uint32_t word;
    memcpy(&word, p, sizeof word);
    word = __builtin_bswap32(word);
    memcpy(p, &word, sizeof word);
}

// n rounded up to the next multiple of 4: 0 gives 0, 1 to 4 give 4.
inline int Padd4(unsigned int n)
{
    unsigned int padded = n / 4 * 4 + (n % 4 != 0 ? 4 : 0);
    return static_cast<int>(padded);
}

}  // namespace vantrel::osc
