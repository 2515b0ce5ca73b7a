// A bundle's elements counted as the walker takes them, for the line of a
// bundle cut short: up to the first whose size runs past the end.
#include "datagram_check.h"
#include "osc_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::app {
namespace {

using test::Be32;
using test::OscBundle;
using test::OscMessage;

struct CountCase {
    const char* name;
    std::string bytes;
    int elements;
    std::uint32_t secondSize;  // the size of element 2, 0 when there is none
};

TEST(DatagramCheck, CountsABundlesElementsUpToTheFirstThatRunsPastTheEnd)
{
    const std::string one = OscMessage("/a", {1});
    const std::string inner = OscBundle({one});
    const std::string head = OscBundle({});
    // clang-format off
    const CountCase cases[] = {
        {"none", head, 0, 0},
        {"three, the second a bundle", OscBundle({one, inner, one}), 3, static_cast<std::uint32_t>(inner.size())},
        {"a size of zero", head + Be32(0) + Be32(static_cast<std::uint32_t>(one.size())) + one, 2,
         static_cast<std::uint32_t>(one.size())},
        {"a size one byte too large", OscBundle({one}) + Be32(static_cast<std::uint32_t>(one.size()) + 1) + one, 1, 0},
        {"a size of 0xFFFFFFFF", OscBundle({one}) + Be32(0xFFFFFFFFu) + one, 1, 0},
        {"a size field cut off", OscBundle({one}) + std::string("\x00\x00", 2), 1, 0},
        {"a head cut off", std::string("#bundle\0\0\0", 10), 0, 0},
    };
    // clang-format on
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
        const unsigned char* element = nullptr;
        std::uint32_t size = 0;
        EXPECT_EQ(
            CountBundleElements(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 2, element, size),
            c.elements);
        EXPECT_EQ(size, c.secondSize);
        EXPECT_EQ(element != nullptr, c.elements >= 2);
    }
}

}  // namespace
}  // namespace vantrel::app
