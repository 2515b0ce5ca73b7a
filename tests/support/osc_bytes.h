// OSC packets written by hand, for the builds without liblo (Windows): a
// message with i, f and s arguments, and a bundle of elements.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vantrel::test {

using OscArgument = std::variant<int, float, std::string>;

// The message with its type tags taken from the arguments.
std::string OscMessage(const std::string& address, const std::vector<OscArgument>& arguments);

// A bundle with the "immediately" time tag.
std::string OscBundle(const std::vector<std::string>& elements);

// Pieces of a message written by hand, for any type tag:
//   OscPadded("/a") + OscPadded(",hT") + Be64(5)
std::string OscPadded(const std::string& text);  // the text, its zero and padding to 4
std::string Be32(std::uint32_t word);
std::string Be64(std::uint64_t word);
std::string Float32Bytes(float value);
std::string Float64Bytes(double value);
std::string OscBlob(const std::string& content);  // its size, the content, padding

}  // namespace vantrel::test
