// Float to integer as the receiver reads its inputs (and the monitor its mode).
#pragma once

#include <stdint.h>

namespace vantrel {

// value truncated toward zero; 0 for a value with no 32-bit integer form (a
// NaN, an infinity, out of range), where a plain cast would be undefined.
inline int32_t TruncateToInt32(float value)
{
    double wide = value;  // the bounds are exact in double, not in float
    if (!(wide > -2147483649.0 && wide < 2147483648.0)) return 0;
    return static_cast<int32_t>(wide);
}

// The low 16 bits of TruncateToInt32(value), as a signed number: 2.9 gives 2,
// 65537 gives 1, -1 stays -1.
inline int16_t LowSigned16(float value)
{
    auto bits = static_cast<uint32_t>(TruncateToInt32(value));
    return static_cast<int16_t>(static_cast<uint16_t>(bits));
}

}  // namespace vantrel
