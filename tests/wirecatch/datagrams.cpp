/*
 * Builds test payloads as strings that may hold zero bytes, and spells bytes out in hexadecimal
 * for comparison with the receiver's text.
 */
#include "datagrams.h"

namespace vantrel::test {

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

std::string ByteRun(std::size_t n)
{
    std::string out(n, '\0');
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(i % 256);
    return out;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that 0xFF shifts to 15; a negative char would index before `digits`.
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xf]);
    }
    return out;
}

}  // namespace vantrel::test
