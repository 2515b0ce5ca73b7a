// Float to integer as the receiver's inputs need it.
#pragma once

#include <cstdint>

namespace vantrel {

// value truncated toward zero; 0 for a value with no 32-bit integer form (a
// NaN, an infinity, out of range), where a plain cast would be undefined.
inline std::int32_t TruncateToInt32(float value)
{
    double wide = value;  // the bounds are exact in double, not in float
    if (!(wide > -2147483649.0 && wide < 2147483648.0)) return 0;
    return static_cast<std::int32_t>(wide);
}

}  // namespace vantrel
