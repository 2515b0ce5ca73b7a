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
    auto result = std::to_chars(text, text + sizeof text, value);
    return static_cast<std::size_t>(result.ptr - text);
}

std::string FloatText(float value)
{
    char text[kFloatTextCapacity];
    return std::string(text, WriteFloatText(value, text));
}

}  // namespace vantrel
