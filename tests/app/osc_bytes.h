// OSC packets written by hand, for the builds without liblo (Windows): a
// message with i, f and s arguments, and a bundle of elements.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace vantrel::test {

using OscArgument = std::variant<int, float, std::string>;

// The message with its type tags taken from the arguments.
std::string OscMessage(const std::string& address, const std::vector<OscArgument>& arguments);

// A bundle with the "immediately" time tag.
std::string OscBundle(const std::vector<std::string>& elements);

}  // namespace vantrel::test
