// How Sheafsifter judges the float that its decoder returns. A decoder gives
// 0 or more for a message it decoded (0 for one without arguments) and a
// negative code for a refusal, so any f that truncates to 0 or more, that is
// f > -1, is accepted. A refusal keeps its code truncated toward zero, held
// in the 32-bit range: a plain float-to-integer cast of a value outside it,
// or of a NaN, is undefined.
#pragma once

#include <stdint.h>

namespace vantrel::osc {

struct DecoderVerdict {
    bool accepted;
    int32_t code;  // f truncated toward zero and held in range; -1 for a NaN
};

inline DecoderVerdict JudgeDecoderResult(float f)
{
    if (f != f) return {false, -1};
    if (f >= 2147483648.0f) return {true, INT32_MAX};
    if (f <= -2147483648.0f) return {false, INT32_MIN};
    return {f > -1.0f, static_cast<int32_t>(f)};
}

}  // namespace vantrel::osc
