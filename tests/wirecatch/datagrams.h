// Datagram payloads for the receiver's tests.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

namespace vantrel::test {

// The bytes given, each 0 to 255.
std::string Bytes(std::initializer_list<int> bytes);
// `n` bytes that run through every value from 0 to 255 in turn.
std::string ByteRun(std::size_t n);
// Two uppercase hexadecimal digits per byte.
std::string Hex(const std::string& bytes);

}  // namespace vantrel::test
