// Numbers as text, the same everywhere the host writes them.
#pragma once

#include <string>

namespace vantrel {

// The shortest text that reads back as the same 32-bit float ("1000", "1.5",
// "0.1"); "nan", "inf", "-inf" for the non-finite ones.
std::string FloatText(float value);

}  // namespace vantrel
