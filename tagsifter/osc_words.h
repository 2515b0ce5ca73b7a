// The two word operations that Tagsifter and Sheafsifter both expose as
// virtual members: one definition, compiled into each module.
#pragma once

namespace vantrel::osc {

// Reverses the four bytes at p in place: a big-endian word to host order on
// the little-endian processors the plug-ins run on.
inline void Swap4(char* p)
{
    char t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
}

// n rounded up to the next multiple of 4: 0 gives 0, 1 to 4 give 4.
inline int Padd4(unsigned int n)
{
    unsigned int padded = n / 4 * 4 + (n % 4 != 0 ? 4 : 0);
    return static_cast<int>(padded);
}

}  // namespace vantrel::osc
