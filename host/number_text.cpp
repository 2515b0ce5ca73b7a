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
    // A whole number of at most five digits (a port, a count, a step) reads
    // the same in its shortest float text and as an integer, which is quicker
    // to write; -0 keeps its sign through the float path.
    if (std::fabs(value) < 100000.0f && !(value == 0.0f && std::signbit(value))) {
        const auto whole = static_cast<int>(value);
        if (static_cast<float>(whole) == value)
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
