/*
 * Turns the arguments ReadSent collected into text or JSON. AppendSentArguments walks them in tag
 * order, sets the separators and hands each to AppendArgument, which picks the writer by tag.
 * Values JSON has no form for become strings, such as "nan", or small objects, such as the one for
 * a blob. The hex, integer and time tag writers can also be called on their own.
 */
#include "sent_text.h"

#include "number_text.h"
#include "text_escape.h"

#include <charconv>
#include <chrono>
#include <cmath>

namespace vantrel::app {
namespace {

// Zero-padded to `width` digits.
void AppendDigits(LineWriter& out, unsigned long long value, int width)
{
    // The digits come out lowest first and are then written backwards: 7 at width 2 is stored as
    // '7', '0' and written "07". The width is a minimum, so a longer number keeps all its digits.
    // A 64-bit value has at most 20 digits, which fit.
    char text[24];
    int n = 0;
    do {
        text[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value || n < width);
    while (n) out += text[--n];
}

// In JSON a non-finite number is the string "nan", "inf" or "-inf", as the
// tree's values are.
void AppendNonFinite(LineWriter& out, double value, OutputStyle style)
{
    if (style == OutputStyle::Json) out += '"';
    // NaN has to be tested first: it compares false with 0 and would otherwise be shown as "inf".
    out.append(std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf");
    if (style == OutputStyle::Json) out += '"';
}

// Non-finite values leave first, since JSON has no number for them.
void AppendFloat(LineWriter& out, float value, OutputStyle style)
{
    if (!std::isfinite(value)) return AppendNonFinite(out, value, style);
    char text[kFloatTextCapacity];
    out.append(text, WriteFloatText(value, text));
}

// The shortest text that reads back as the same double.
void AppendDouble(LineWriter& out, double value, OutputStyle style)
{
    if (!std::isfinite(value)) return AppendNonFinite(out, value, style);
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room and its error code needs no look.
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, static_cast<std::size_t>(result.ptr - text));
}

// Packs three bytes into 24 bits and writes them as four digits of 6 bits. Bytes missing at the
// end count as zero and their digits become '=': 01 02 03 gives "AQID", 01 alone gives "AQ==".
void AppendBase64(LineWriter& out, const unsigned char* bytes, std::uint32_t count)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint32_t i = 0; i < count; i += 3) {
        std::uint32_t left = count - i;
        std::uint32_t group =
            bytes[i] << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
        out += kDigits[group >> 18 & 63];
        out += kDigits[group >> 12 & 63];
        out += left > 1 ? kDigits[group >> 6 & 63] : '=';
        out += left > 2 ? kDigits[group & 63] : '=';
    }
}

// The four bytes of an 'r' or 'm' argument: text "rgba(10,20,30,255)", JSON {"rgba":[10,20,30,255]}.
void AppendFourBytes(LineWriter& out, const char* name, std::int64_t word, OutputStyle style)
{
    if (style == OutputStyle::Json) {
        out += "{\"";
        out.append(name);
        out += "\":[";
    } else {
        out.append(name);
        out += '(';
    }
    // From the highest byte down, which is the order they were sent in: 0x0A141EFF gives
    // 10,20,30,255.
    for (int shift = 24; shift >= 0; shift -= 8) {
        AppendInteger(out, word >> shift & 0xFF);
        if (shift) out += ',';
    }
    out.append(style == OutputStyle::Json ? "]}" : ")");
}

// Text 'x' when printable, char(7) when not; JSON {"char":"x"}.
void AppendCharacter(LineWriter& out, std::int64_t code, OutputStyle style)
{
    // Only the lowest of the four bytes is the character; the zero after it makes it a text
    // AppendQuoted can take. Code 0 thus gives an empty string in JSON.
    char text[2] = {static_cast<char>(code & 0xFF), 0};
    if (style == OutputStyle::Json) {
        out += "{\"char\":";
        AppendQuoted(out, text);
        out += '}';
    } else if (text[0] >= 0x20 && text[0] < 0x7F) {
        out += '\'';
        out += text[0];
        out += '\'';
    } else {
        out += "char(";
        AppendInteger(out, code & 0xFF);
        out += ')';
    }
}

// JSON carries the whole content, while the text form shows the first 16 bytes in hex beside the
// full size. An empty blob is "blob(0)" in text.
void AppendBlob(LineWriter& out, const SentArgument& blob, OutputStyle style)
{
    if (style == OutputStyle::Json) {
        out += "{\"base64\":\"";
        AppendBase64(out, blob.data, blob.size);
        out += "\",\"length\":";
        AppendInteger(out, blob.size);
        out += '}';
        return;
    }
    out += "blob(";
    AppendInteger(out, blob.size);
    if (blob.size) out += ": ";
    AppendHexBytes(out, blob.data, blob.size, 16);
    out += ')';
}

// Needs a case for each tag ReadArgument accepts: a tag without one would write nothing and, in
// JSON, leave a separator with no value.
void AppendArgument(LineWriter& out, const SentArgument& argument, OutputStyle style)
{
    bool json = style == OutputStyle::Json;
    switch (argument.tag) {
    case 'i':
    case 'h': AppendInteger(out, argument.integer); return;
    case 'f': AppendFloat(out, static_cast<float>(argument.real), style); return;
    case 'd': AppendDouble(out, argument.real, style); return;
    case 's':
    case 'S': AppendQuoted(out, reinterpret_cast<const char*>(argument.data)); return;
    case 'b': AppendBlob(out, argument, style); return;
    case 'c': AppendCharacter(out, argument.integer, style); return;
    case 'r': AppendFourBytes(out, "rgba", argument.integer, style); return;
    case 'm': AppendFourBytes(out, "midi", argument.integer, style); return;
    // The 64 bits were stored as a signed number; the cast back restores them unchanged.
    case 't':
        if (json)
            AppendTimeTagJson(out, static_cast<std::uint64_t>(argument.integer));
        else
            AppendTimeTag(out, static_cast<std::uint64_t>(argument.integer));
        return;
    case 'T': out += "true"; return;
    case 'F': out += "false"; return;
    case 'N': out.append(json ? "null" : "nil"); return;
    case 'I': out.append(json ? "{\"infinitum\":true}" : "infinitum"); return;
    case '[': out += '['; return;
    case ']': out += ']'; return;
    }
}

}  // namespace

void AppendInteger(LineWriter& out, long long value)
{
    // Room for the 20 characters of the lowest 64-bit value, sign included. to_chars writes no
    // zero at the end, so the length comes from the pointer it returns.
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, static_cast<std::size_t>(result.ptr - text));
}

void AppendSentArguments(LineWriter& out, const SentMessage& message, OutputStyle style)
{
    // True where a JSON element needs no comma: at the start and right after a '['. The tags
    // i[ii]i with 1 to 4 give "1,[2,3],4" in JSON and " 1 [ 2 3 ] 4" in text.
    bool first = true;
    int open = 0;
    for (int i = 0; i < message.argumentCount; ++i) {
        const SentArgument& argument = message.arguments[i];
        if (style == OutputStyle::Text)
            out += ' ';
        else if (!first && argument.tag != ']')
            out += ',';
        AppendArgument(out, argument, style);
        first = argument.tag == '[';
        // Cannot go below zero for a message from ReadSent, which stops at an unopened ']' before
        // storing it.
        open += argument.tag == '[' ? 1 : argument.tag == ']' ? -1 : 0;
    }
    // An array the bytes never closed still closes in JSON.
    if (style == OutputStyle::Json)
        for (; open > 0; --open) out += ']';
}

// With a count of 0 the pointer is not read, so it may be null. Exactly `most` bytes give no "
// ...".
void AppendHexBytes(LineWriter& out, const unsigned char* bytes, std::uint32_t count, std::uint32_t most)
{
    static const char kDigits[] = "0123456789abcdef";
    for (std::uint32_t i = 0; i < count && i < most; ++i) {
        if (i) out += ' ';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    if (count > most) out += " ...";
}

void AppendTimeTag(LineWriter& out, std::uint64_t timeTag)
{
    if (timeTag == 1) {
        out += "immediately";
        return;
    }
    using namespace std::chrono;
    // Signed on both sides, because a tag before 1970 gives a negative number here.
    auto seconds = static_cast<long long>(timeTag >> 32) - static_cast<long long>(kTimeTagEpochOffset);
    // Rounds down, not toward zero, so the time of day stays within 0 to 86399: second -1 falls on
    // 1969-12-31 with 86399, shown as 23:59:59.
    sys_days day = floor<days>(sys_seconds(std::chrono::seconds(seconds)));
    year_month_day date(day);
    long long ofDay = seconds - sys_seconds(day).time_since_epoch().count();
    // The low 32 bits count fractions of 1/2^32 second: 0x40000000 gives 250000. The product fits
    // in 64 bits, and cutting off the remainder keeps the result below 1000000.
    unsigned long long micros = ((timeTag & 0xFFFFFFFFu) * 1000000u) >> 32;
    AppendDigits(out, static_cast<unsigned long long>(static_cast<int>(date.year())), 4);
    out += '-';
    AppendDigits(out, static_cast<unsigned>(date.month()), 2);
    out += '-';
    AppendDigits(out, static_cast<unsigned>(date.day()), 2);
    out += 'T';
    AppendDigits(out, static_cast<unsigned long long>(ofDay / 3600), 2);
    out += ':';
    AppendDigits(out, static_cast<unsigned long long>(ofDay / 60 % 60), 2);
    out += ':';
    AppendDigits(out, static_cast<unsigned long long>(ofDay % 60), 2);
    out += '.';
    AppendDigits(out, micros, 6);
    out += 'Z';
}

void AppendTimeTagJson(LineWriter& out, std::uint64_t timeTag)
{
    out += "{\"seconds\":";
    // The fraction is added to the whole seconds even when they are negative: -1 and 0.75 give
    // -0.25. The tag 1 gets no special treatment here, unlike in AppendTimeTag.
    double seconds = static_cast<double>(static_cast<long long>(timeTag >> 32) -
                                         static_cast<long long>(kTimeTagEpochOffset)) +
                     static_cast<double>(timeTag & 0xFFFFFFFFu) / 4294967296.0;
    AppendDouble(out, seconds, OutputStyle::Json);
    out += ",\"raw\":";
    char text[24];
    // Written as unsigned: AppendInteger takes a signed number and would show tags with the top
    // bit set, those from 1968 on, as negative. The raw value also keeps the low bits that a
    // double has no room for.
    auto result = std::to_chars(text, text + sizeof text, timeTag);
    out.append(text, static_cast<std::size_t>(result.ptr - text));
    out += '}';
}

}  // namespace vantrel::app
