// Numbers as text, the same everywhere the host writes them.
#pragma once

#include <cstddef>
#include <string>

namespace vantrel {

// Room for any text that WriteFloatText writes ("-1.1754944e-38" is 14).
constexpr std::size_t kFloatTextCapacity = 24;

// The shortest text that reads back as the same 32-bit float ("1000", "1.5",
// "0.1"); "nan", "inf", "-inf" for the non-finite ones.
std::string FloatText(float value);

// The same text written to `text`, without a terminator; its length.
std::size_t WriteFloatText(float value, char (&text)[kFloatTextCapacity]);

}  // namespace vantrel
