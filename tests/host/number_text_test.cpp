// The host's float text: the shortest text that reads back as the same float,
// whichever way it is written.
#include "number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vantrel::test {
namespace {

std::string ShortestText(float value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Every whole number up to six digits, either sign, and each neighbour just
// off it: the whole numbers are written as integers, the rest as floats.
TEST(NumberText, WholeNumbersAndTheirNeighboursReadAsTheShortestFloatText)
{
    for (int whole = -200000; whole <= 200000; ++whole) {
        const float value = static_cast<float>(whole);
        for (float near : {value, std::nextafter(value, -1e9f), std::nextafter(value, 1e9f)}) {
            ASSERT_EQ(FloatText(near), ShortestText(near)) << "at " << whole;
        }
    }
}

TEST(NumberText, EdgesOfTheWholeNumberPath)
{
    // Zero and halves, the last five-digit whole numbers and the first six-digit
    // one, 2^24 and the float after it, and the far ends of the range.
    const float cases[] = {
        0.0f, -0.0f,       0.5f,        -0.5f, 99999.0f, -99999.0f, 100000.0f,
        1e6f, 16777216.0f, 16777218.0f, 1e30f, -1e30f,   1.5e-45f,  std::numeric_limits<float>::max(),
    };
    for (float value : cases) EXPECT_EQ(FloatText(value), ShortestText(value)) << value;
    EXPECT_EQ(FloatText(-0.0f), "-0");
    EXPECT_EQ(FloatText(std::nanf("")), "nan");
    EXPECT_EQ(FloatText(-std::numeric_limits<float>::infinity()), "-inf");
}

}  // namespace
}  // namespace vantrel::test
