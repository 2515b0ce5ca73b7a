#include "message_head.h"

#include <cstddef>

namespace vantrel {
namespace {

// Copies the zero-terminated string at `from` (bounded by `count`) into `to`,
// cut to fit; returns where its zero byte is, or `count` when there is none.
std::uint32_t CopyString(const unsigned char* bytes, std::uint32_t from, std::uint32_t count, char (&to)[128])
{
    std::uint32_t end = from;
    std::size_t written = 0;
    for (; end < count && bytes[end] != 0; ++end)
        if (written < sizeof to - 1) to[written++] = static_cast<char>(bytes[end]);
    to[written] = '\0';
    return end;
}

}  // namespace

void ReadMessageHead(const unsigned char* bytes, std::uint32_t count, MessageHead& head)
{
    head.address[0] = '\0';
    head.typeTags[0] = '\0';
    if (!bytes) return;
    std::uint32_t zero = CopyString(bytes, 0, count, head.address);
    if (zero >= count) return;
    // The tags start on the next 4-byte boundary after the address's zero.
    std::uint64_t tags = zero / 4 * 4 + 4ull;
    if (tags < count && bytes[tags] == ',')
        CopyString(bytes, static_cast<std::uint32_t>(tags), count, head.typeTags);
}

}  // namespace vantrel
