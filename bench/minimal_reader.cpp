/*
 * Decodes OSC bytes in one forward pass, writing each argument to its channel as soon as it is
 * read. An offset moves over address, type tags and arguments, and is checked against the byte
 * count before each read. The bundle walk hands each element to the message decoder, so all
 * elements share the same channels and the callback must use them before the next element
 * overwrites them.
 */
#include "minimal_reader.h"

#include <cstring>

namespace vantrel::bench {
namespace {

// Widened before shifting, since a byte of 0x80 or more shifted by 24 would overflow an int.
std::uint32_t ReadBig32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The length of the string at `at` with its padding, or 0 when it runs past `count`.
std::uint32_t PaddedString(const unsigned char* data, std::uint32_t count, std::uint32_t at)
{
    if (at >= count) return 0;
    const void* end = std::memchr(data + at, 0, count - at);
    if (!end) return 0;
    std::uint32_t length = static_cast<std::uint32_t>(static_cast<const unsigned char*>(end) - (data + at));
    // Counts the terminator and rounds up to four: length 3 gives 4, length 4 gives 8. A found
    // string thus never yields 0.
    return (length + 4) & ~3u;
}

}  // namespace

int MinimalDecodeMessage(const unsigned char* data, std::uint32_t count, ArgumentChannels& out)
{
    std::uint32_t addressSize = PaddedString(data, count, 0);
    if (addressSize == 0) return -1;
    std::uint32_t tagsAt = addressSize;
    std::uint32_t tagsSize = PaddedString(data, count, tagsAt);
    if (tagsSize == 0 || data[tagsAt] != ',') return -1;
    out.address->SetText(reinterpret_cast<const char*>(data));
    out.typeTags->SetText(reinterpret_cast<const char*>(data + tagsAt));

    std::uint32_t at = tagsAt + tagsSize;
    int texts = 0;
    int values = 0;
    for (const unsigned char* tag = data + tagsAt + 1; *tag != 0; ++tag) {
        if (*tag == 'i' || *tag == 'f') {
            // A last string's padding may carry `at` past `count`; testing that first keeps the
            // unsigned subtraction from wrapping.
            if (at > count || count - at < 4) return -1;
            std::uint32_t word = ReadBig32(data + at);
            float value;
            if (*tag == 'i') {
                value = static_cast<float>(static_cast<std::int32_t>(word));
            } else {
                std::memcpy(&value, &word, 4);
            }
            // Arguments beyond the channels are still checked, skipped and counted, so the result
            // can exceed what was stored.
            if (values < kArgumentChannels) out.values[values]->SetFloat(value);
            ++values;
            at += 4;
        } else if (*tag == 's') {
            std::uint32_t size = PaddedString(data, count, at);
            if (size == 0) return -1;
            if (texts < kArgumentChannels)
                out.texts[texts]->SetText(reinterpret_cast<const char*>(data + at));
            ++texts;
            at += size;
        } else {
            return -1;
        }
    }
    return texts + values;
}

int MinimalDecodeBundle(const unsigned char* data, std::uint32_t count, ArgumentChannels& out,
                        ElementDecoded decoded, void* context)
{
    if (count < 16 || data[0] != '#') return -1;
    std::uint32_t at = 16;
    int elements = 0;
    while (at < count) {
        if (count - at < 4) return -1;
        std::uint32_t size = ReadBig32(data + at);
        at += 4;
        if (size > count - at) return -1;
        // Passing `size` as the bound keeps an element from reading into the next. Elements before
        // a bad one have already reached the callback.
        if (MinimalDecodeMessage(data + at, size, out) < 0) return -1;
        if (decoded) decoded(context);
        at += size;
        ++elements;
    }
    return elements;
}

}  // namespace vantrel::bench
