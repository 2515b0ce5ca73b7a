#include "text_escape.h"

#include <array>
#include <cstdint>

namespace vantrel::app {
namespace {

// The length of the valid UTF-8 sequence at `p`, or 0 when it is none
// (overlong forms, surrogates and code points past U+10FFFF included).
int SequenceLength(const unsigned char* p)
{
    auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    unsigned char b = p[0];
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return continuation(p[1]) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
        unsigned char high = b == 0xED ? 0x9F : 0xBF;
        return p[1] >= low && p[1] <= high && continuation(p[2]) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        unsigned char low = b == 0xF0 ? 0x90 : 0x80;
        unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
        return p[1] >= low && p[1] <= high && continuation(p[2]) && continuation(p[3]) ? 4 : 0;
    }
    return 0;
}

void AppendUnicodeEscape(LineWriter& out, std::uint32_t code)
{
    static const char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

void AppendAscii(LineWriter& out, unsigned char c)
{
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    if (c < 0x20 || c == 0x7F)
        AppendUnicodeEscape(out, c);
    else
        out += static_cast<char>(c);
}

// The character U+0080 to U+00FF.
void AppendLatin1(LineWriter& out, unsigned char c)
{
    if (c <= 0x9F) {
        AppendUnicodeEscape(out, c);  // C1 controls: a terminal may take U+0085 as a line end
        return;
    }
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

// Printable ASCII that JSON takes as it is, by byte value: one look per byte.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

}  // namespace

void AppendEscaped(LineWriter& out, const char* bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    while (*p) {
        // Runs of plain characters, the usual text, go in one append.
        const unsigned char* run = p;
        while (kPlain[*p]) ++p;
        if (p != run) out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (!*p) break;
        int length = SequenceLength(p);
        if (length == 1) {
            AppendAscii(out, *p);
        } else if (length == 0) {
            AppendLatin1(out, *p);
            length = 1;
        } else if (length == 2 && p[0] == 0xC2 && p[1] <= 0x9F) {
            AppendUnicodeEscape(out, p[1]);
        } else if (length == 3 && p[0] == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9)) {
            AppendUnicodeEscape(out, 0x2000u + (p[2] - 0x80u));
        } else {
            out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
        }
        p += length;
    }
}

void AppendQuoted(LineWriter& out, const char* bytes)
{
    out += '"';
    AppendEscaped(out, bytes);
    out += '"';
}

void AppendEscaped(std::string& out, const char* bytes)
{
    LineWriter writer(out);
    AppendEscaped(writer, bytes);
}

void AppendQuoted(std::string& out, const char* bytes)
{
    LineWriter writer(out);
    AppendQuoted(writer, bytes);
}

}  // namespace vantrel::app
