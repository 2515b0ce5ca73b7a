// The bytes of a wire literal, embedded zeros included (without the
// literal's own terminator): Wire("/a\0\0" ",i\0\0").
#pragma once

#include <cstddef>
#include <string>

namespace vantrel::test {

template <std::size_t N>
std::string Wire(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

}  // namespace vantrel::test
