// Messages serialised by liblo, an independent encoder, decode to the values
// given to it: i to the nearest float (ties to even), f bit for bit, s byte
// for byte.
#include "tagsifter_rig.h"

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace vantrel::test {
namespace {

// Serialises a message built by `add` under `path`.
template <typename Add>
std::string Serialise(const char* path, Add add)
{
    lo_message message = lo_message_new();
    add(message);
    std::size_t size = 0;
    void* bytes = lo_message_serialise(message, path, nullptr, &size);
    std::string wire(static_cast<const char*>(bytes), size);
    std::free(bytes);
    lo_message_free(message);
    return wire;
}

TEST(TagsifterLiblo, IntegersArriveAsTheNearestFloat)
{
    struct Case {
        std::int32_t sent;
        float expected;
    };
    const Case cases[] = {
        {0, 0.0f},
        {1, 1.0f},
        {-1, -1.0f},
        {1000, 1000.0f},
        {16777216, 16777216.0f},
        {16777217, 16777216.0f},  // halfway: to the even 16777216
        {16777219, 16777220.0f},  // halfway: to the even 16777220
        {-16777217, -16777216.0f},
        {16777221, 16777220.0f},  // halfway: to the even 16777220
        {123456789, 123456792.0f},
        {2147483520, 2147483520.0f},
        {2147483583, 2147483520.0f},  // just below halfway
        {2147483584, 2147483648.0f},  // halfway: to the even 2^31
        {INT32_MAX, 2147483648.0f},
        {INT32_MIN, -2147483648.0f},
    };
    TagsifterRig rig;
    for (const Case& c : cases) {
        std::string wire = Serialise("/int", [&](lo_message m) { lo_message_add_int32(m, c.sent); });
        EXPECT_EQ(rig.Decode(wire), 1.0f) << c.sent;
        EXPECT_EQ(Bits(rig.values[0]->GetFloat()), Bits(c.expected))
            << c.sent << " gave " << rig.values[0]->GetFloat();
    }
}

TEST(TagsifterLiblo, FloatsArriveBitForBit)
{
    const std::uint32_t cases[] = {
        0x00000000,  // 0.0
        0x80000000,  // -0.0
        0x3FC00000,  // 1.5
        0x7F800000,  // infinity
        0xFF800000,  // -infinity
        0x00000001,  // smallest denormal
        0x807FFFFF,  // largest negative denormal
        0x00800000,  // smallest normal
        0x7F7FFFFF,  // largest finite
        0x7FC00000,  // quiet NaN
        0xFFC0BEEF,  // quiet NaN, negative, with payload
        0x7FA00001,  // signalling NaN
    };
    TagsifterRig rig;
    for (std::uint32_t sent : cases) {
        std::string wire =
            Serialise("/float", [&](lo_message m) { lo_message_add_float(m, FromBits(sent)); });
        EXPECT_EQ(rig.Decode(wire), 1.0f) << std::hex << sent;
        std::uint32_t got = Bits(rig.values[0]->GetFloat());
#if defined(__i386__)
        // The x87 unit quiets a signalling NaN it loads.
        if ((sent & 0x7FC00000) == 0x7F800000 && (sent & 0x007FFFFF) != 0) sent |= 0x00400000;
#endif
        EXPECT_EQ(got, sent) << std::hex << "sent " << sent << ", got " << got;
    }
}

TEST(TagsifterLiblo, StringsArriveByteForByte)
{
    std::string everyByte;
    for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
    const std::string cases[] = {
        "", "a", "abc", "abcd", "abcde", "h\xC3\xA9llo w\xC3\xB6rld", everyByte, std::string(1400, 'q'),
    };
    TagsifterRig rig;
    for (const std::string& sent : cases) {
        std::string wire = Serialise("/text", [&](lo_message m) { lo_message_add_string(m, sent.c_str()); });
        EXPECT_EQ(rig.Decode(wire), 1.0f) << sent.size();
        EXPECT_EQ(TagsifterRig::TextOf(rig.texts[0]), sent) << sent.size();
    }
}

TEST(TagsifterLiblo, MixedArgumentsUnderAddressesOfEveryAlignment)
{
    TagsifterRig rig;
    std::string path = "/";
    for (int length = 1; length <= 9; ++length, path += static_cast<char>('a' + length)) {
        const std::string first(static_cast<std::size_t>(length), 'x');
        std::string wire = Serialise(path.c_str(), [&](lo_message m) {
            lo_message_add_int32(m, -length);
            lo_message_add_string(m, first.c_str());
            lo_message_add_float(m, 0.25f * static_cast<float>(length));
            lo_message_add_string(m, "second");
            lo_message_add_int32(m, 1 << length);
        });
        SCOPED_TRACE(path);
        EXPECT_EQ(rig.Decode(wire), 5.0f);
        EXPECT_EQ(TagsifterRig::TextOf(rig.address), path);
        EXPECT_EQ(TagsifterRig::TextOf(rig.typeTags), ",isfsi");
        EXPECT_EQ(rig.values[0]->GetFloat(), static_cast<float>(-length));
        EXPECT_EQ(rig.values[1]->GetFloat(), 0.25f * static_cast<float>(length));
        EXPECT_EQ(rig.values[2]->GetFloat(), static_cast<float>(1 << length));
        EXPECT_EQ(TagsifterRig::TextOf(rig.texts[0]), first);
        EXPECT_EQ(TagsifterRig::TextOf(rig.texts[1]), "second");
    }
}

}  // namespace
}  // namespace vantrel::test
