// The host and a plug-in share nothing but host_channel.h, so they agree only
// if every virtual sits at its slot. These tests call the table entries by
// index (table_call.h), never the virtuals by name.
#include "host_channel.h"
#include "table_call.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using vantrel::test::CallSlot;

// Answers every operation of slots 1 to 26, recording which slot answered and
// what came in; each returns a value of its own so that the caller can tell.
// Rows laid out as the bytes they stand for; kept as written.
// clang-format off
class SlotProbe : public Quen_FloatChannel {
public:
    // -1 is no slot number, so it means that no operation has answered yet.
    int answered = -1;
    // 64 bits wide so that signed and unsigned 32-bit arguments both keep their value: -303 stays
    // negative and 0xA000000A stays positive.
    std::int64_t intIn = 0;
    float floatIn = 0;
    // Only the address is kept and nothing is read through it, which is why the cases can pass
    // pointers to objects that are not of the declared type.
    const void* pointerIn = nullptr;
    const void* secondPointerIn = nullptr;
    // Supplies addresses that belong to this probe alone, to be returned by slots 4, 17 and 19 and
    // recognised by the caller.
    ChannelType ownType;

    void CallChannel() override { answered = 1; }
    void OneTimeInitialize() override { answered = 2; }
    void DoEvent(std::int32_t eventCode) override { Take(3, eventCode); }
    const ChannelType* GetChannelType() override { answered = 4; return &ownType; }
    // Taking the address of the reference gives back the pointer that the caller put in its place.
    bool SaveChannel(TarvFileSaver& saver) override { Take(5, &saver); return true; }
    bool LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup* group) override
    {
        Take(6, &loader);
        // Take stores a single pointer, so the second argument is recorded separately; that way a
        // swap of the two would show.
        secondPointerIn = group;
        return true;
    }
    void SetChannelInterfaceType(std::int32_t interfaceType) override { Take(7, interfaceType); }
    Tarv_Channel* GetChannelFromChannel() override { answered = 8; return this; }
    // The top bit is set, so the full unsigned 32-bit range has to survive the call.
    std::uint32_t GetTimeStamp() override { answered = 9; return 0x90000009u; }
    void SetTimeStamp(std::uint32_t timeStamp) override { Take(10, timeStamp); }
    void DoDependencyInit(Tarv_List* list) override { Take(11, list); }
    bool CheckIndexNrRemoval(std::int32_t index) override { Take(12, index); return true; }
    Tarv_Channel* GetInternalChild(std::int32_t index) override { Take(13, index); return this; }
    bool CheckPublicChannelInstanceRemoval(Tarv_Channel* channel) override
    {
        Take(14, channel);
        return true;
    }
    void AddMetaData(const char* key, const char* value) override
    {
        Take(15, key);
        secondPointerIn = value;
    }
    void SetChannelGroup(Tarv_ChannelGroup* group) override { Take(16, group); }
    void* GetFeedbackClass() override { answered = 17; return &ownType; }
    void SetContextRenderCountName(const char* name) override { Take(18, name); }
    const char* GetContextRenderCountName() override { answered = 19; return ownType.name; }

    // The float getters return their slot number plus 0.5, which a float holds exactly, so the
    // comparison needs no tolerance.
    float GetFloat() override { answered = 20; return 20.5f; }
    float GetOldFloat() override { answered = 21; return 21.5f; }
    // Stored directly and not through Take, whose integer overload would cut 22.25 to 22.
    void SetFloat(float value) override { answered = 22; floatIn = value; }
    float GetDefaultFloat() override { answered = 23; return 23.5f; }
    void SetDefaultFloat(float value) override { answered = 24; floatIn = value; }
    std::int32_t GetDefaultFloatSetting() override { answered = 25; return 25; }
    void SetDefaultFloatSetting(std::int32_t setting) override { Take(26, setting); }

private:
    // The argument's type picks the overload: 32-bit integers widen into intIn, pointers of
    // whatever type go into pointerIn. The slot number is noted in both.
    void Take(int slot, std::int64_t value) { answered = slot; intIn = value; }
    void Take(int slot, const void* pointer) { answered = slot; pointerIn = pointer; }
};
// clang-format on

// Two distinct addresses to pass where an operation takes a pointer.
char firstMark;
char secondMark;
// Returned as void* because the cases pass the address for references and for several pointer
// types alike.
void* First() { return &firstMark; }
void* Second() { return &secondMark; }

// Splits the check in two: call judges the arguments and the result, while the test compares the
// slot that answered. Operations with neither, such as slots 1 and 2, simply return true and rest
// on the second part.
struct SlotCase {
    int slot;
    const char* name;
    // Calls entry slot + 1 with the slot's signature; true when what came
    // back, and what the probe received, are what that operation deals in.
    bool (*call)(SlotProbe& probe);
};

// Rows laid out as the bytes they stand for; kept as written.
// clang-format off
const SlotCase kFloatChannelSlots[] = {
    {1, "CallChannel", [](SlotProbe& p) { CallSlot<void>(&p, 1); return true; }},
    {2, "OneTimeInitialize", [](SlotProbe& p) { CallSlot<void>(&p, 2); return true; }},
    {3, "DoEvent", [](SlotProbe& p) {
         // The argument type is spelled out because the template builds the entry's signature from
         // it, and that must match the declared operation.
         CallSlot<void, std::int32_t>(&p, 3, -303);
         return p.intIn == -303;
     }},
    {4, "GetChannelType", [](SlotProbe& p) {
         return CallSlot<const ChannelType*>(&p, 4) == &p.ownType;
     }},
    {5, "SaveChannel", [](SlotProbe& p) {
         // A reference is passed as its address.
         return CallSlot<bool, void*>(&p, 5, First()) && p.pointerIn == First();
     }},
    {6, "LoadChannel", [](SlotProbe& p) {
         // Two different addresses are passed, so the arguments must arrive both intact and in
         // order.
         return CallSlot<bool, void*, void*>(&p, 6, First(), Second()) &&
                p.pointerIn == First() && p.secondPointerIn == Second();
     }},
    {7, "SetChannelInterfaceType", [](SlotProbe& p) {
         CallSlot<void, std::int32_t>(&p, 7, 707);
         return p.intIn == 707;
     }},
    {8, "GetChannelFromChannel", [](SlotProbe& p) {
         return CallSlot<Tarv_Channel*>(&p, 8) == &p;
     }},
    {9, "GetTimeStamp", [](SlotProbe& p) {
         return CallSlot<std::uint32_t>(&p, 9) == 0x90000009u;
     }},
    {10, "SetTimeStamp", [](SlotProbe& p) {
         CallSlot<void, std::uint32_t>(&p, 10, 0xA000000Au);
         // The literal is unsigned and intIn is 64 bits wide, so a value that had been
         // sign-extended on the way would compare unequal.
         return p.intIn == 0xA000000A;
     }},
    {11, "DoDependencyInit", [](SlotProbe& p) {
         CallSlot<void, void*>(&p, 11, First());
         return p.pointerIn == First();
     }},
    {12, "CheckIndexNrRemoval", [](SlotProbe& p) {
         return CallSlot<bool, std::int32_t>(&p, 12, 1212) && p.intIn == 1212;
     }},
    {13, "GetInternalChild", [](SlotProbe& p) {
         return CallSlot<Tarv_Channel*, std::int32_t>(&p, 13, 1313) == &p && p.intIn == 1313;
     }},
    {14, "CheckPublicChannelInstanceRemoval", [](SlotProbe& p) {
         return CallSlot<bool, void*>(&p, 14, First()) && p.pointerIn == First();
     }},
    {15, "AddMetaData", [](SlotProbe& p) {
         CallSlot<void, void*, void*>(&p, 15, First(), Second());
         return p.pointerIn == First() && p.secondPointerIn == Second();
     }},
    {16, "SetChannelGroup", [](SlotProbe& p) {
         CallSlot<void, void*>(&p, 16, First());
         return p.pointerIn == First();
     }},
    {17, "GetFeedbackClass", [](SlotProbe& p) {
         return CallSlot<void*>(&p, 17) == static_cast<void*>(&p.ownType);
     }},
    {18, "SetContextRenderCountName", [](SlotProbe& p) {
         CallSlot<void, void*>(&p, 18, First());
         return p.pointerIn == First();
     }},
    {19, "GetContextRenderCountName", [](SlotProbe& p) {
         // Compares addresses, not text: the very pointer the probe returned has to come back.
         return CallSlot<const char*>(&p, 19) == p.ownType.name;
     }},
    {20, "GetFloat", [](SlotProbe& p) { return CallSlot<float>(&p, 20) == 20.5f; }},
    {21, "GetOldFloat", [](SlotProbe& p) { return CallSlot<float>(&p, 21) == 21.5f; }},
    {22, "SetFloat", [](SlotProbe& p) {
         CallSlot<void, float>(&p, 22, 22.25f);
         return p.floatIn == 22.25f;
     }},
    {23, "GetDefaultFloat", [](SlotProbe& p) { return CallSlot<float>(&p, 23) == 23.5f; }},
    {24, "SetDefaultFloat", [](SlotProbe& p) {
         CallSlot<void, float>(&p, 24, 24.25f);
         return p.floatIn == 24.25f;
     }},
    {25, "GetDefaultFloatSetting", [](SlotProbe& p) {
         return CallSlot<std::int32_t>(&p, 25) == 25;
     }},
    {26, "SetDefaultFloatSetting", [](SlotProbe& p) {
         CallSlot<void, std::int32_t>(&p, 26, -2626);
         return p.intIn == -2626;
     }},
};
// clang-format on

TEST(TableLayout, FloatChannelOperationsSitAtTheirSlots)
{
    SlotProbe probe;
    for (const SlotCase& c : kFloatChannelSlots) {
        // The probe is shared by all rows. Without this reset, an entry that never reached it
        // could pass on the number left by the row before.
        probe.answered = -1;
        // Called before either check so that both are reported for a row. If slots 20 and 21
        // changed places, for example, row 20 would find 21 as the answer and 21.5 as the result.
        bool passedThrough = c.call(probe);
        EXPECT_EQ(probe.answered, c.slot) << "entry " << c.slot + 1 << " should be " << c.name;
        EXPECT_TRUE(passedThrough) << c.name << ": arguments or result lost through entry " << c.slot + 1;
    }
}

// The typed channels of the host, driven only through their tables.

TEST(TableLayout, TextSetsAtSlot21AndGivesAtSlot20)
{
    Tarv_TextChannel text;
    CallSlot<void, const char*>(&text, 21, "/osc/address");
    const char* held = CallSlot<const char*>(&text, 20);
    // Stops the test here if nothing is held, so the comparison below always has a text to look
    // at.
    ASSERT_NE(held, nullptr);
    EXPECT_STREQ(held, "/osc/address");
}

TEST(TableLayout, ValueSetsAtSlot22AndGivesAtSlot20)
{
    Quen_FloatChannel value;
    // Slot 22, not 21 as in the text channel, because a float channel has GetOldFloat at 21.
    CallSlot<void, float>(&value, 22, -7.75f);
    EXPECT_EQ(CallSlot<float>(&value, 20), -7.75f);
}

TEST(TableLayout, ValueVectorSetsAtSlot21AndGivesAtSlot20)
{
    Tarv_ValueVectorChannel vector;
    // The three components go in as separate floats but come back as a pointer to the first of
    // them.
    CallSlot<void, float, float, float>(&vector, 21, 1.5f, -2.5f, 3.25f);
    const float* held = CallSlot<const float*>(&vector, 20);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held[0], 1.5f);
    EXPECT_EQ(held[1], -2.5f);
    EXPECT_EQ(held[2], 3.25f);
}

TEST(TableLayout, MatrixSetsAtSlot22AndGivesAtSlots20And21)
{
    Tarv_MatrixChannel matrix;
    TarvMatrix16 sent;
    // Gives sixteen different values from -3 to 4.5 in steps of 0.5, all exact in a float, so a
    // value in the wrong place cannot go unnoticed.
    for (int i = 0; i < 16; ++i) sent.values[i] = 0.5f * static_cast<float>(i) - 3.0f;
    // The matrix is passed by value as a whole structure, so both sides must agree on its size and
    // on how it is handed over, not just on the slot.
    CallSlot<void, TarvMatrix16>(&matrix, 22, sent);
    // Slot 21 gives the number of floats, which is the range that the loop below reads through the
    // pointer from slot 20.
    EXPECT_EQ(CallSlot<std::int32_t>(&matrix, 21), 16);
    const float* held = CallSlot<const float*>(&matrix, 20);
    ASSERT_NE(held, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(held[i], sent.values[i]) << "value " << i;
}

TEST(TableLayout, BufferSetsAtSlot22AndGivesAtSlots20And21)
{
    Tarv_BufferChannel buffer;
    // Has zeros at index 7 and 9 and a byte above 0x7F. A channel that treated the data as text
    // would stop after "#bundle" instead of keeping all 11 bytes.
    const unsigned char sent[] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0xFF, 0x00, 0x7F};
    CallSlot<void, const void*, std::uint32_t>(&buffer, 22, sent, sizeof sent);
    // Has to hold before the bytes are compared, because memcmp reads that many from the channel's
    // memory.
    ASSERT_EQ(CallSlot<std::uint32_t>(&buffer, 21), sizeof sent);
    const unsigned char* held = CallSlot<const unsigned char*>(&buffer, 20);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, sent) << "the Buffer channel copies what it is given";
    EXPECT_EQ(std::memcmp(held, sent, sizeof sent), 0);
}

}  // namespace
