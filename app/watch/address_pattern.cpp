/*
 * Turns an OSC address pattern into a list of tokens and matches addresses against it without
 * backtracking. Parse does the checking and building, with ReadBracket and ReadChoice for the
 * bracketed forms. Run then carries a set of reached positions through the tokens, one token at a
 * time, and the address matches if its end is in the last set. AddressFilter accepts an address as
 * soon as one of its patterns does.
 */
#include "address_pattern.h"

#include <bit>
#include <cstring>

namespace vantrel::app {
namespace {

// The positions of an address reached so far: bit i stands for "the first i
// characters are matched". One word for the usual short address, four for
// the longest.
template <std::size_t Words>
using Positions = std::array<std::uint64_t, Words>;
// An address of 255 characters has 256 positions, 0 to 255, which fill the four 64-bit words
// exactly.
static_assert(AddressPattern::kMaxAddress < 256, "one bit per position, 0 to the length");

// The upper bits of i choose the word, the lower six the bit: position 70 is bit 6 of word 1.
template <std::size_t Words>
void Put(Positions<Words>& positions, std::size_t i)
{
    positions[i >> 6] |= std::uint64_t{1} << (i & 63);
}

template <std::size_t Words>
bool Has(const Positions<Words>& positions, std::size_t i)
{
    return (positions[i >> 6] >> (i & 63)) & 1;
}

template <std::size_t Words>
bool None(const Positions<Words>& positions)
{
    for (std::uint64_t word : positions)
        if (word) return false;
    return true;
}

// Visits in ascending order, which the Star case in Run relies on to find the highest position.
// `bits & (bits - 1)` clears the lowest set bit, so 10100 in binary yields 2, then 4.
template <std::size_t Words, class Visit>
void ForEach(const Positions<Words>& positions, Visit visit)
{
    for (std::size_t word = 0; word < Words; ++word)
        for (std::uint64_t bits = positions[word]; bits; bits &= bits - 1)
            visit(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
}

void AddChar(std::array<std::uint64_t, 4>& set, unsigned char c)
{
    set[c >> 6] |= std::uint64_t{1} << (c & 63);
}

bool InSet(const std::array<std::uint64_t, 4>& set, unsigned char c) { return (set[c >> 6] >> (c & 63)) & 1; }

// Reads the bracket at text[at] ('['); sets `end` past its ']'.
bool ReadBracket(std::string_view text, std::size_t at, std::array<std::uint64_t, 4>& set, std::size_t& end,
                 std::string* error)
{
    std::size_t i = at + 1;
    // A '!' negates only directly after the '['; further on it is an ordinary member.
    bool negate = i < text.size() && text[i] == '!';
    if (negate) ++i;
    std::array<std::uint64_t, 4> listed{};
    std::size_t first = i;
    for (; i < text.size() && text[i] != ']' && text[i] != '/'; ++i) {
        unsigned char low = static_cast<unsigned char>(text[i]);
        // A '-' makes a range only with a character to its right inside the bracket: "[a-]" lists
        // 'a' and '-'.
        bool range = i + 2 < text.size() && text[i + 1] == '-' && text[i + 2] != ']' && text[i + 2] != '/';
        if (!range) {
            AddChar(listed, low);
            continue;
        }
        unsigned char high = static_cast<unsigned char>(text[i + 2]);
        if (high < low) {
            *error = std::string("the range ") + text[i] + "-" + text[i + 2] + " runs backwards";
            return false;
        }
        // The counter is wider than a character, so a range that ends at 255 still terminates.
        for (unsigned c = low; c <= high; ++c) AddChar(listed, static_cast<unsigned char>(c));
        // Together with the loop's own step this passes all three characters of the range.
        i += 2;
    }
    if (i >= text.size() || text[i] != ']') {
        *error = "unbalanced [: no ] in the same part";
        return false;
    }
    // `first` lies after a '!', so "[!]" is refused like "[]".
    if (i == first) {
        *error = "an empty [] matches nothing";
        return false;
    }
    // Keeps the listed characters, or the others when negated. Zero and '/' stay out in both
    // cases: "[!a-z]" does not take '/', and "[+-9]", whose range runs across '/', loses it here.
    for (unsigned c = 1; c < 256; ++c)
        if (InSet(listed, static_cast<unsigned char>(c)) != negate && c != '/')
            AddChar(set, static_cast<unsigned char>(c));
    end = i + 1;
    return true;
}

// Reads the list at text[at] ('{'); sets `end` past its '}'.
bool ReadChoice(std::string_view text, std::size_t at, std::vector<std::string>& choices, std::size_t& end,
                std::string* error)
{
    // There is one alternative from the start and one more per comma, so "{foo,,bar}" holds an
    // empty one in the middle, and "{}" is a single empty one that matches without using a
    // character.
    choices.assign(1, std::string());
    for (std::size_t i = at + 1; i < text.size() && text[i] != '/'; ++i) {
        char c = text[i];
        if (c == '}') {
            end = i + 1;
            return true;
        }
        if (c == ',') {
            choices.emplace_back();
        } else if (std::strchr("[]{*?", c)) {
            *error = "only plain characters and commas inside {...}";
            return false;
        } else {
            choices.back() += c;
        }
    }
    *error = "unbalanced {: no } in the same part";
    return false;
}

}  // namespace

std::optional<AddressPattern> AddressPattern::Parse(std::string_view text, std::string* error)
{
    if (text.empty() || text[0] != '/') {
        *error = "a pattern starts with /";
        return std::nullopt;
    }
    AddressPattern pattern;
    pattern.text = text;
    std::size_t i = 0;
    if (text.substr(0, 2) == "//") {
        pattern.anyDepth = true;
        i = 1;  // the second '/' begins the part matched at any depth
    }
    std::vector<Token>& tokens = pattern.tokens;
    while (i < text.size()) {
        char c = text[i];
        if (c == '*') {
            // Stars in a row take no more than one does, so they become one token.
            if (tokens.empty() || tokens.back().kind != Token::Star)
                tokens.push_back({Token::Star, {}, {}, {}});
            ++i;
        } else if (c == '?') {
            Token any{Token::Set, {}, {}, {}};
            for (unsigned ch = 1; ch < 256; ++ch)
                if (ch != '/') AddChar(any.set, static_cast<unsigned char>(ch));
            tokens.push_back(any);
            ++i;
        } else if (c == '[') {
            Token set{Token::Set, {}, {}, {}};
            // `i` goes in by value as the start and by reference as the end, so on success it
            // stands just past the ']'.
            if (!ReadBracket(text, i, set.set, i, error)) return std::nullopt;
            tokens.push_back(set);
        } else if (c == '{') {
            Token choice{Token::Choice, {}, {}, {}};
            if (!ReadChoice(text, i, choice.choices, i, error)) return std::nullopt;
            tokens.push_back(std::move(choice));
        } else if (c == ']' || c == '}') {
            *error = std::string("unbalanced ") + c + ": no " + (c == ']' ? '[' : '{') + " before it";
            return std::nullopt;
        } else {
            // Plain characters, '/' included, gather in one token, so "/mixer/fader" costs a
            // single comparison.
            if (tokens.empty() || tokens.back().kind != Token::Literal)
                tokens.push_back({Token::Literal, {}, {}, {}});
            tokens.back().literal += c;
            ++i;
        }
    }
    return pattern;
}

bool AddressPattern::Matches(const char* address) const
{
    // Looks at no more than 256 bytes; a result of 256 means too long, wherever the terminator is.
    const std::size_t length = strnlen(address, kMaxAddress + 1);
    if (length > kMaxAddress) return false;
    // A length of 63 needs positions 0 to 63, which is one full word; 64 would need one bit more.
    return length < 64 ? Run<1>(address, length) : Run<4>(address, length);
}

// Each token maps the positions where it may begin to those where it may end; different ways to
// the same position merge into one bit. For "/a*c" on "/abc": {0}, after "/a" {2}, after the star
// {2, 3, 4}, after "c" {4}, which is the length, so it matches.
template <std::size_t Words>
bool AddressPattern::Run(const char* address, std::size_t length) const
{
    auto literalAt = [&](std::size_t i, const std::string& literal) {
        // No position beyond the length is ever put in a set, so the subtraction cannot wrap; the
        // size test keeps memcmp inside the address.
        return literal.size() <= length - i && std::memcmp(address + i, literal.data(), literal.size()) == 0;
    };

    Positions<Words> at{};
    if (anyDepth) {
        // Any '/' may be the start: "//fader" on "/mixer/fader" begins with {0, 6}, and "/fader"
        // fits at 6.
        for (std::size_t i = 0; i < length; ++i)
            if (address[i] == '/') Put(at, i);
    } else {
        Put(at, 0);
    }
    for (const Token& token : tokens) {
        Positions<Words> next{};
        switch (token.kind) {
        case Token::Literal:
            ForEach(at, [&](std::size_t i) {
                if (literalAt(i, token.literal)) Put(next, i + token.literal.size());
            });
            break;
        case Token::Set:
            ForEach(at, [&](std::size_t i) {
                if (i < length && InSet(token.set, static_cast<unsigned char>(address[i]))) Put(next, i + 1);
            });
            break;
        case Token::Star: {
            // From each position reached on to the end of its part.
            bool open = false;
            std::size_t last = 0;
            ForEach(at, [&](std::size_t i) { last = i; });
            // The position of a '/' is still reached, since the star may end before it, but
            // nothing beyond. From {1} in "/ab/c" this gives {1, 2, 3}. Past the highest start no
            // part can open again, so the scan stops at the next '/'.
            for (std::size_t i = 0; i <= length; ++i) {
                if (Has(at, i)) open = true;
                if (open) Put(next, i);
                if (i < length && address[i] == '/') {
                    open = false;
                    if (i >= last) break;
                }
            }
            break;
        }
        case Token::Choice:
            ForEach(at, [&](std::size_t i) {
                for (const std::string& choice : token.choices)
                    if (literalAt(i, choice)) Put(next, i + choice.size());
            });
            break;
        }
        at = next;
        if (None(at)) return false;
    }
    // The whole address must be used up: "/mixer" does not match "/mixer/fader".
    return Has(at, length);
}

bool AddressFilter::Add(std::string_view text, std::string* error)
{
    // A refused pattern leaves the list as it was.
    std::optional<AddressPattern> pattern = AddressPattern::Parse(text, error);
    if (!pattern) return false;
    patterns.push_back(std::move(*pattern));
    return true;
}

bool AddressFilter::Matches(const char* address) const
{
    if (patterns.empty()) return true;
    for (const AddressPattern& pattern : patterns)
        if (pattern.Matches(address)) return true;
    return false;
}

}  // namespace vantrel::app
