// The packet reader at the edge of the received count, inside an array that
// goes on past it: the bytes there are marked, so a read that crossed the
// count would see them (AddressSanitizer would not, the array being larger).
#include "packet_reader.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using vantrel::osc::PacketReader;

struct Fixture {
    unsigned char bytes[16];
    Fixture()
    {
        for (unsigned int i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(i < 8 ? i + 1 : 0xEE);
    }
};

TEST(PacketReader, StaysInsideTheReceivedCount)
{
    Fixture f;
    const PacketReader packet(f.bytes, 8);

    EXPECT_EQ(packet.Left(0), 8u);
    EXPECT_EQ(packet.Left(8), 0u);
    EXPECT_EQ(packet.Left(9), 0u);
    EXPECT_EQ(packet.At(7), 8);
    EXPECT_EQ(packet.At(8), 0);

    EXPECT_EQ(packet.Span(4, 4), f.bytes + 4);
    EXPECT_EQ(packet.Span(8, 0), f.bytes + 8);
    EXPECT_EQ(packet.Span(5, 4), nullptr);
    EXPECT_EQ(packet.Span(9, 0), nullptr);
    EXPECT_EQ(packet.Span(4, UINT_MAX), nullptr);
    EXPECT_EQ(packet.Span(UINT_MAX, 2), nullptr);

    unsigned char word[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    ASSERT_TRUE(packet.ReadWord(4, word));
    EXPECT_EQ(word[0], 5);
    EXPECT_EQ(word[3], 8);
    unsigned char untouched[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_FALSE(packet.ReadWord(5, untouched));
    EXPECT_EQ(untouched[3], 0xAA);
}

TEST(PacketReader, HoldsACountPastTheArrayAtItsSize)
{
    Fixture f;
    const PacketReader packet(f.bytes, 1000);
    EXPECT_EQ(packet.Count(), 16u);
    EXPECT_NE(packet.Span(12, 4), nullptr);
    EXPECT_EQ(packet.Span(13, 4), nullptr);
}

}  // namespace
