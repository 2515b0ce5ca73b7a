#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vantrel {

std::size_t WriteFloatText(float value, char (&text)[kFloatTextCapacity])
{
    const char* word = std::isnan(value) ? "nan" : std::isinf(value) ? (value < 0 ? "-inf" : "inf") : nullptr;
    if (word) {
        std::size_t n = std::strlen(word);
        std::memcpy(text, word, n);
        return n;
    }
    // Below 2^24 every whole number is a float of its own, so its shortest
    // float text has its digits up to the last that is not 0. That text is the
    // integer's (quicker to write: a port, a count, a sequence number) unless
    // five or more trailing zeros make the exponent form shorter (1e+05).
    // -0 keeps its sign through the float path.
    if (std::fabs(value) < 16777216.0f && !(value == 0.0f && std::signbit(value))) {
        const auto whole = static_cast<int>(value);
        if (static_cast<float>(whole) == value && (whole % 100000 != 0 || whole == 0))
            return static_cast<std::size_t>(std::to_chars(text, text + sizeof text, whole).ptr - text);
    }
    auto result = std::to_chars(text, text + sizeof text, value);
    return static_cast<std::size_t>(result.ptr - text);
}

std::string FloatText(float value)
{
    char text[kFloatTextCapacity];
    return std::string(text, WriteFloatText(value, text));
}

}  // namespace vantrel
