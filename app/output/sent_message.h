// What a sender sent in one OSC message, read from its bytes for display
// alone: every type of OSC 1.0 and the common later ones, whatever the
// decoder makes of them. Nothing past the bytes given is read and nothing
// is allocated; where the bytes stop making sense the reading stops, with
// what was read so far and a named reason.
#pragma once

#include <cstdint>

namespace vantrel::app {

enum class SentFault : std::uint8_t {
    None,
    Empty,                 // no bytes at all
    NotAnAddress,          // the first byte is not '/'
    AddressUnterminated,   // no zero byte ends the address
    TypeTagsUnterminated,  // no zero byte ends the type tag string
    UnknownTag,            // a tag of no known type: how much data it has is unknown
    ArgumentPastEnd,       // a number's bytes run past the end
    StringUnterminated,    // no zero byte ends a string
    BlobPastEnd,           // a blob's size runs past the end
    ArrayNotClosed,        // a '[' without its ']'
    ArrayNotOpened,        // a ']' without its '['
    ArrayTooDeep,          // arrays nested deeper than kMaxDepth
    TooManyArguments,      // more than kMaxArguments: the rest is not shown
};

// The reason in words: "the type tag string has no zero byte".
const char* SentFaultText(SentFault fault);

// One argument as sent. Arrays show as their '[' and ']' in tag order.
struct SentArgument {
    char tag;
    // i h c: the integer; r m: the four bytes as one big-endian number; t: the
    // time tag's 64 bits.
    std::int64_t integer;
    double real;  // f d
    // s S: the text, zero-terminated within the message; b: the blob's content.
    const unsigned char* data;
    std::uint32_t size;  // s S: the text's length; b: the blob's
};

struct SentMessage {
    static constexpr int kMaxArguments = 256;
    static constexpr int kMaxDepth = 8;

    // Into the bytes read, zero-terminated there; "" unless it ends there.
    const char* address;
    // From its ',' on; null when the message has none (an old sender's form).
    const char* typeTags;
    // Without a type tag string: the bytes after the address.
    const unsigned char* rest;
    std::uint32_t restSize;
    SentArgument arguments[kMaxArguments];
    int argumentCount;
    SentFault fault;
    char faultTag;  // the tag being read when the fault was found; 0 before the tags
};

// Reads the message in the `count` bytes at `bytes` (null reads as none).
// False when a fault stopped the reading; `message` then holds what came before.
bool ReadSent(const unsigned char* bytes, std::uint32_t count, SentMessage& message);

}  // namespace vantrel::app
