// An OSC address pattern, matched against received addresses: `?`, `*`,
// `[abc]`, `[a-z]`, `[!a-z]`, `{foo,bar}`, parts separated by `/` (no
// wildcard crosses a `/`), and a leading `//` meaning "at any depth".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::app {

class AddressPattern {
public:
    // Addresses longer than this never match (the message decoder keeps 127
    // characters).
    static constexpr int kMaxAddress = 255;

    // The pattern of `text`, or none with the reason in `error`: it does not
    // start with `/`, a `[` or `{` is not closed within its part (or a `]` or
    // `}` was never opened), a `[]` is empty, a range runs backwards, or a
    // `{...}` holds more than plain characters and commas.
    static std::optional<AddressPattern> Parse(std::string_view text, std::string* error);

    // Whether `address` (zero-terminated) matches. Allocates nothing.
    bool Matches(const char* address) const;

    const std::string& Text() const { return text; }

private:
    // Characters as a set of 256 bits.
    using CharSet = std::array<std::uint64_t, 4>;

    struct Token {
        enum Kind { Literal, Set, Star, Choice } kind;
        std::string literal;               // Literal: a run of plain characters
        CharSet set{};                     // Set: the characters it takes (never '/')
        std::vector<std::string> choices;  // Choice: the alternatives
    };

    template <std::size_t Words>
    bool Run(const char* address, std::size_t length) const;

    std::string text;
    bool anyDepth = false;  // the pattern began with "//"
    std::vector<Token> tokens;
};

// Any of several patterns (--filter is repeatable); with none, everything
// matches.
class AddressFilter {
public:
    // Adds one pattern; false with the reason when it is refused.
    bool Add(std::string_view text, std::string* error);
    bool Matches(const char* address) const;
    bool Empty() const { return patterns.empty(); }

private:
    std::vector<AddressPattern> patterns;
};

}  // namespace vantrel::app
