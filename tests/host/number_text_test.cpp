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

void ExpectShortestAroundWhole(int whole)
{
    const float value = static_cast<float>(whole);
    for (float near : {value, std::nextafter(value, -1e9f), std::nextafter(value, 1e9f)}) {
        ASSERT_EQ(FloatText(near), ShortestText(near)) << "at " << whole;
    }
}

// Every whole number up to six digits, either sign, and each neighbour just
// off it: the whole numbers are written as integers, the rest as floats.
TEST(NumberText, WholeNumbersAndTheirNeighboursReadAsTheShortestFloatText)
{
    for (int whole = -200000; whole <= 200000; ++whole)
        ASSERT_NO_FATAL_FAILURE(ExpectShortestAroundWhole(whole));
}

// Up to 2^24 and a little past it: every multiple of 10 000 (where trailing
// zeros may make the exponent form shorter, 1e+06 against 1.2e+06, whose
// integer form is as short) and a prime stride through the digits between.
TEST(NumberText, LargerWholeNumbersReadAsTheShortestFloatText)
{
    constexpr int kPast = (1 << 24) + 100000;
    for (int whole = 0; whole <= kPast; whole += 10000) {
        ASSERT_NO_FATAL_FAILURE(ExpectShortestAroundWhole(whole));
        ASSERT_NO_FATAL_FAILURE(ExpectShortestAroundWhole(-whole));
    }
    for (int whole = 200003; whole <= kPast; whole += 997) {
        ASSERT_NO_FATAL_FAILURE(ExpectShortestAroundWhole(whole));
        ASSERT_NO_FATAL_FAILURE(ExpectShortestAroundWhole(-whole));
    }
}

TEST(NumberText, EdgesOfTheWholeNumberPath)
{
    // Zero and halves, the last five-digit whole numbers and the first six-digit
    // one, a million and 1.2 million, the last whole number below 2^24, 2^24
    // and the float after it, and the far ends of the range.
    constexpr float kMax = std::numeric_limits<float>::max();
    const float cases[] = {0.0f,        -0.0f, 0.5f,   -0.5f,       99999.0f,     -99999.0f,
                           100000.0f,   1e6f,  1.2e6f, 16777215.0f, -16777215.0f, 16777216.0f,
                           16777218.0f, 1e30f, -1e30f, 1.5e-45f,    kMax};
    for (float value : cases) EXPECT_EQ(FloatText(value), ShortestText(value)) << value;
    EXPECT_EQ(FloatText(-0.0f), "-0");
    EXPECT_EQ(FloatText(std::nanf("")), "nan");
    EXPECT_EQ(FloatText(-std::numeric_limits<float>::infinity()), "-inf");
}

}  // namespace
}  // namespace vantrel::test
