/*
 * Reads one OSC message into a SentMessage whose texts and blobs point into the caller's bytes,
 * which must therefore outlive it. ReadSent takes the address, then the type tag string, then
 * walks the tags while a Reader moves through the data behind them, so tags and data advance in
 * step. A step that fails records its reason through Fail and ends the reading, and the arguments
 * counted until then stay usable.
 */
#include "sent_message.h"

#include <cstring>

namespace vantrel::app {
namespace {

// The bytes of a message and how far they have been read; every read is
// checked against what is left.
class Reader {
public:
    Reader(const unsigned char* bytes, std::uint32_t count) : bytes(bytes), count(count) {}

    std::uint32_t Position() const { return position; }
    // Cannot wrap below zero, because position stays at or below count: Number checks before it
    // moves and Skip stops at the end.
    std::uint32_t Left() const { return count - position; }
    const unsigned char* Here() const { return bytes + position; }

    // A zero-terminated text at the position: its length, and the position
    // moved past its padding (to the end at most). False when no zero ends it.
    bool Text(std::uint32_t& length)
    {
        // The search covers just the bytes left, so a text without its zero is reported instead of
        // run past. The length leaves the zero out, but the padding counts it: "/foo" has length 4
        // and takes Padded(5) = 8 bytes.
        const void* zero = std::memchr(Here(), 0, Left());
        if (!zero) return false;
        length = static_cast<std::uint32_t>(static_cast<const unsigned char*>(zero) - Here());
        Skip(Padded(length + 1));
        return true;
    }

    // The next `size` bytes as one big-endian number.
    bool Number(std::uint32_t size, std::uint64_t& value)
    {
        // On failure neither the position nor `value` changes. On success the first byte ends up
        // highest: 00 00 01 02 gives 258.
        if (size > Left()) return false;
        value = 0;
        for (std::uint32_t i = 0; i < size; ++i) value = value << 8 | Here()[i];
        position += size;
        return true;
    }

    // Moves on by `size` bytes, to the end at most: the padding after the
    // last text or blob may be cut without losing anything sent.
    void Skip(std::uint32_t size) { position += size > Left() ? Left() : size; }

    // Rounds up to a multiple of 4: 5 becomes 8, 8 stays 8. Rounding sizes instead of positions
    // works because each read takes a multiple of 4 from the start, until the end cuts one short.
    static std::uint32_t Padded(std::uint32_t size) { return (size + 3u) & ~3u; }

private:
    const unsigned char* bytes;
    std::uint32_t count;
    std::uint32_t position = 0;
};

// Returns false so that a caller can record the fault and leave in one statement.
bool Fail(SentMessage& message, SentFault fault)
{
    message.fault = fault;
    return false;
}

// Copies the bits instead of converting the number: 0x3FC00000 gives 1.5. Widening to double loses
// nothing, so a later cast back to float gives the sent number.
double FloatOf(std::uint64_t bits)
{
    auto word = static_cast<std::uint32_t>(bits);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

double DoubleOf(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Reads one argument's data by its tag; the tags without data ('T', 'F',
// 'N', 'I', '[' and ']') read nothing.
bool ReadArgument(Reader& reader, SentArgument& argument, SentMessage& message)
{
    std::uint64_t bits = 0;
    switch (argument.tag) {
    case 'i':
        if (!reader.Number(4, bits)) return Fail(message, SentFault::ArgumentPastEnd);
        // The step through 32 signed bits keeps the sign: FF FF FF FF becomes -1. The tags c, r
        // and m below skip it and stay within 0 to 4294967295.
        argument.integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
        return true;
    case 'c':
    case 'r':
    case 'm':
        if (!reader.Number(4, bits)) return Fail(message, SentFault::ArgumentPastEnd);
        argument.integer = static_cast<std::int64_t>(bits);
        return true;
    case 'h':
    case 't':
        if (!reader.Number(8, bits)) return Fail(message, SentFault::ArgumentPastEnd);
        argument.integer = static_cast<std::int64_t>(bits);
        return true;
    case 'f':
        if (!reader.Number(4, bits)) return Fail(message, SentFault::ArgumentPastEnd);
        argument.real = FloatOf(bits);
        return true;
    case 'd':
        if (!reader.Number(8, bits)) return Fail(message, SentFault::ArgumentPastEnd);
        argument.real = DoubleOf(bits);
        return true;
    case 's':
    case 'S':
        // Taken before Text moves the position past the string.
        argument.data = reader.Here();
        if (!reader.Text(argument.size)) return Fail(message, SentFault::StringUnterminated);
        return true;
    case 'b':
        // The size is compared with what is left after its own four bytes, and before it is
        // narrowed or used to move on. A size field that is itself cut short gives the same fault.
        if (!reader.Number(4, bits) || bits > reader.Left()) return Fail(message, SentFault::BlobPastEnd);
        argument.data = reader.Here();
        argument.size = static_cast<std::uint32_t>(bits);
        reader.Skip(Reader::Padded(argument.size));
        return true;
    case 'T':
    case 'F':
    case 'N':
    case 'I':
    case '[':
    case ']': return true;
    default: return Fail(message, SentFault::UnknownTag);
    }
}

}  // namespace

// AppendJson puts these texts between quotes unescaped, so they must hold no double quote,
// backslash or control character. The 8 and the 256 repeat kMaxDepth and kMaxArguments and have to
// change with them.
const char* SentFaultText(SentFault fault)
{
    switch (fault) {
    case SentFault::None: return "";
    case SentFault::Empty: return "the datagram is empty";
    case SentFault::NotAnAddress: return "an OSC message starts with '/'";
    case SentFault::AddressUnterminated: return "no zero byte ends the address";
    case SentFault::TypeTagsUnterminated: return "no zero byte ends the type tag string";
    case SentFault::UnknownTag: return "a type tag of no OSC type, whose data cannot be told apart";
    case SentFault::ArgumentPastEnd: return "an argument runs past the end of the message";
    case SentFault::StringUnterminated: return "no zero byte ends a string";
    case SentFault::BlobPastEnd: return "a blob's size runs past the end of the message";
    case SentFault::ArrayNotClosed: return "an array's '[' has no ']'";
    case SentFault::ArrayNotOpened: return "an array's ']' has no '['";
    case SentFault::ArrayTooDeep: return "arrays nested more than 8 deep";
    case SentFault::TooManyArguments: return "more than 256 arguments: the rest are not shown";
    }
    return "";
}

// Sets every field but the argument array first, so a SentMessage can be reused; entries from
// argumentCount on may be left over from an earlier message.
bool ReadSent(const unsigned char* bytes, std::uint32_t count, SentMessage& message)
{
    message.address = "";
    message.typeTags = nullptr;
    message.rest = nullptr;
    message.restSize = 0;
    message.argumentCount = 0;
    message.fault = SentFault::None;
    message.faultTag = 0;
    if (!bytes || count == 0) return Fail(message, SentFault::Empty);
    if (bytes[0] != '/') return Fail(message, SentFault::NotAnAddress);

    Reader reader(bytes, count);
    std::uint32_t length = 0;
    if (!reader.Text(length)) return Fail(message, SentFault::AddressUnterminated);
    message.address = reinterpret_cast<const char*>(bytes);
    // No tag string is not a fault here: the result is true, and the null typeTags marks the case.
    // The rest may be empty.
    if (reader.Left() == 0 || *reader.Here() != ',') {
        message.rest = reader.Here();
        message.restSize = reader.Left();
        return true;
    }
    const char* tags = reinterpret_cast<const char*>(reader.Here());
    if (!reader.Text(length)) return Fail(message, SentFault::TypeTagsUnterminated);
    message.typeTags = tags;

    int depth = 0;
    // Starts behind the comma, so a lone "," gives no arguments.
    for (const char* tag = tags + 1; *tag; ++tag) {
        message.faultTag = *tag;
        // Tested before the entry is touched: 256 tags fit, the 257th stops the reading. Brackets
        // take up entries as well.
        if (message.argumentCount == SentMessage::kMaxArguments)
            return Fail(message, SentFault::TooManyArguments);
        // The depth changes only on a bracket, as the tag is tested first. Eight open arrays pass
        // and the ninth fails; a ']' with none open takes the depth to -1 and fails. The offending
        // bracket is not stored.
        if (*tag == '[' && ++depth > SentMessage::kMaxDepth) return Fail(message, SentFault::ArrayTooDeep);
        if (*tag == ']' && --depth < 0) return Fail(message, SentFault::ArrayNotOpened);
        SentArgument& argument = message.arguments[message.argumentCount];
        argument = {*tag, 0, 0.0, nullptr, 0};
        if (!ReadArgument(reader, argument, message)) return false;
        // Counted only once its data has been read, so a half-read argument is not shown.
        ++message.argumentCount;
    }
    message.faultTag = 0;
    // All the arguments have been read by now and stay in the message; AppendSentArguments closes
    // the open arrays in JSON.
    if (depth != 0) return Fail(message, SentFault::ArrayNotClosed);
    return true;
}

}  // namespace vantrel::app
