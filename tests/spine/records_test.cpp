// The shared records as the host constructs them. Their offsets are asserted
// in host_channel.h; what the host's default constructors put in them, and the
// identifier's GUID layout, only show here.
#include "host_channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

static_assert(offsetof(TarvGuid, data1) == 0);
static_assert(offsetof(TarvGuid, data2) == 4);
static_assert(offsetof(TarvGuid, data3) == 6);
static_assert(offsetof(TarvGuid, data4) == 8);

// Fills a record's storage with a marker first, so that a field the
// constructor leaves alone shows as 0xA5 instead of passing as zero.
template <typename Record>
struct Marked {
    alignas(Record) unsigned char storage[sizeof(Record)];
    Record* record;

    Marked()
    {
        std::memset(storage, 0xA5, sizeof storage);
        record = new (storage) Record();
    }
    ~Marked() { record->~Record(); }
    Marked(const Marked&) = delete;
    Marked& operator=(const Marked&) = delete;
};

bool AllBytes(const void* data, std::size_t size, unsigned char value)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != value) return false;
    return true;
}

TEST(Records, WildcardIdentifierIsSixteenBytesOf0x11)
{
    unsigned char bytes[sizeof(TarvGuid)];
    std::memcpy(bytes, &kWildcardTypeId, sizeof bytes);
    for (std::size_t i = 0; i < sizeof bytes; ++i) EXPECT_EQ(bytes[i], 0x11) << "byte " << i;
}

TEST(Records, DefaultChannelTypeIsAllZero)
{
    Marked<ChannelType> type;
    EXPECT_TRUE(AllBytes(type.record, sizeof(ChannelType), 0));
}

TEST(Records, DefaultChildCreationTakesAnyTypeInAListSlot)
{
    Marked<ChildCreation> slot;
    const ChildCreation& c = *slot.record;

    EXPECT_TRUE(AllBytes(&c.type.typeId, sizeof(TarvGuid), 0x11));
    EXPECT_TRUE(AllBytes(&c.type.baseTypeId, sizeof(TarvGuid), 0x11));
    EXPECT_TRUE(AllBytes(c.type.name, sizeof c.type.name, 0));
    EXPECT_TRUE(AllBytes(c.type.hostWordsA, sizeof c.type.hostWordsA, 0));
    EXPECT_EQ(c.type.typeWordA, 0u);
    EXPECT_TRUE(AllBytes(c.type.hostWordsB, sizeof c.type.hostWordsB, 0));
    EXPECT_EQ(c.type.typeWordB, 0u);

    EXPECT_EQ(c.fixedIndex, -1);
    EXPECT_EQ(c.switchA, 0);
    EXPECT_EQ(c.switchB, 0);
    EXPECT_TRUE(AllBytes(c.label, sizeof c.label, 0));
    EXPECT_TRUE(AllBytes(&c.extraTypeId, sizeof(TarvGuid), 0));
    EXPECT_EQ(c.extraWord, 0u);
    EXPECT_EQ(c.creationMode, 1);
}

}  // namespace
