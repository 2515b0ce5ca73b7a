// Child slots: linking checked against the slot's type, child positions
// across list slots, and slot declarations kept by the index given.
#include "links.h"
#include "probe_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantrel::test::kStrayTypeId;
using vantrel::test::ProbeChannel;

// The channels a slot may be offered.
enum class Kind { Text, Value, Buffer, Probe, Stray };

// Holds one live channel for each Kind, by value, so that a test can compare the address a slot
// gives back with the member it offered. The object must stay where it is while a parent is linked
// to it.
struct Offered {
    Tarv_TextChannel text;
    Quen_FloatChannel value;
    Tarv_BufferChannel buffer;
    ProbeChannel probe{"Probe"};  // its own type, based on Value
    // The base type id is the type's own id, so following the base never leads to Value. The C++
    // class still derives from Quen_FloatChannel, so a refusal of this channel can come only from
    // the declared ids and not from the class.
    ProbeChannel stray{"Stray", {}, kStrayTypeId, kStrayTypeId};

    // Returns a reference to the member itself, not a copy, because the tests compare addresses.
    Tarv_Channel& Get(Kind kind)
    {
        switch (kind) {
        case Kind::Text: return text;
        case Kind::Value: return value;
        case Kind::Buffer: return buffer;
        case Kind::Probe: return probe;
        case Kind::Stray: break;
        }
        // Stray breaks out of the switch and ends here, so the function has a return on each path
        // without a default label. A compiler can then still warn when a new Kind is left out of
        // the switch.
        return stray;
    }
};

// The order of the declarations gives the slot numbers 0 to 3 that kLinkCases and the tests below
// use. The name "Node", the type names and the labels are quoted word for word in the expected
// errors, so a change here must be made there too. Only slot 3 is a list.
ProbeChannel MakeTypedParent()
{
    return ProbeChannel("Node", {{"any", kWildcardTypeId, "IN any", false},
                                 {"Value", kValueTypeId, "IN value", false},
                                 {"Text", kTextTypeId, "OUT text (Text)", false},
                                 {"Value", kValueTypeId, "IN values", true}});
}

struct LinkCase {
    const char* what;
    int slot;
    Kind child;
    const char* error;  // null: the slot takes it
};

// Covers the wildcard, an exact type, a type based on the slot's type, and refusals. Slots 4 and
// -1 lie just outside the declared range 0 to 3, one on each side. Probe passes at slot 1 through
// its base type Value, but not at slot 2, because Text is not its base.
const LinkCase kLinkCases[] = {
    {"wildcard takes Text", 0, Kind::Text, nullptr},
    {"wildcard takes Buffer", 0, Kind::Buffer, nullptr},
    {"wildcard takes a plug-in type", 0, Kind::Probe, nullptr},
    {"wildcard takes an unrelated type", 0, Kind::Stray, nullptr},
    {"Value slot takes Value", 1, Kind::Value, nullptr},
    {"Value slot takes a type based on Value", 1, Kind::Probe, nullptr},
    {"Value list slot takes a type based on Value", 3, Kind::Probe, nullptr},
    {"Text slot takes Text", 2, Kind::Text, nullptr},
    {"Value slot refuses Text", 1, Kind::Text, "Node slot 1 (\"IN value\") takes Value, not Text"},
    {"Value slot refuses Buffer", 1, Kind::Buffer, "Node slot 1 (\"IN value\") takes Value, not Buffer"},
    {"Value slot refuses an unrelated type", 1, Kind::Stray,
     "Node slot 1 (\"IN value\") takes Value, not Stray"},
    {"Text slot refuses Value", 2, Kind::Value, "Node slot 2 (\"OUT text (Text)\") takes Text, not Value"},
    {"Text slot refuses a type based on Value", 2, Kind::Probe,
     "Node slot 2 (\"OUT text (Text)\") takes Text, not Probe"},
    {"Value list slot refuses Text", 3, Kind::Text, "Node slot 3 (\"IN values\") takes Value, not Text"},
    {"no such slot", 4, Kind::Text, "Node has no slot 4 (its slots are 0 to 3)"},
    {"no negative slot", -1, Kind::Text, "Node has no slot -1 (its slots are 0 to 3)"},
};

TEST(Linking, ChecksTheChannelTypeAgainstTheSlot)
{
    for (const LinkCase& c : kLinkCases) {
        SCOPED_TRACE(c.what);
        // A new parent and new channels for each case, so that a link made by an earlier case
        // cannot fill a slot that this case expects to be empty.
        ProbeChannel parent = MakeTypedParent();
        Offered offered;
        std::string error;
        bool linked = vantrel::Link(parent, c.slot, offered.Get(c.child), &error);
        if (!c.error) {
            EXPECT_TRUE(linked) << error;
            // Link position 0 is the first link of the slot itself, whatever the other slots hold.
            EXPECT_EQ(parent.GetChildFromLinkPosition(c.slot, 0), &offered.Get(c.child));
        } else {
            EXPECT_FALSE(linked);
            EXPECT_EQ(error, c.error);
            // In the two cases without such a slot, this also requires the lookup to answer null
            // for an index outside the declared range.
            EXPECT_EQ(parent.GetChildFromLinkPosition(c.slot, 0), nullptr);
        }
    }
}

// A slot that is refused a channel must be left as it was. Slot 1 is single, where a link would
// replace the old one, and slot 3 is a list, where it would append, so both ways of storing are
// tried.
TEST(Linking, RefusedLinkKeepsWhatTheSlotHeld)
{
    ProbeChannel parent = MakeTypedParent();
    Offered offered;
    // The error pointer may be null when the caller does not want the message.
    ASSERT_TRUE(vantrel::Link(parent, 1, offered.value, nullptr));
    ASSERT_TRUE(vantrel::Link(parent, 3, offered.probe, nullptr));

    EXPECT_FALSE(vantrel::Link(parent, 1, offered.text, nullptr));
    EXPECT_FALSE(vantrel::Link(parent, 3, offered.text, nullptr));

    EXPECT_EQ(parent.GetChildFromLinkPosition(1, 0), &offered.value);
    // The count is checked beside the channel, since a wrongly appended link would leave position
    // 0 unchanged.
    EXPECT_EQ(vantrel::LinkCount(parent, 1), 1);
    EXPECT_EQ(parent.GetChildFromLinkPosition(3, 0), &offered.probe);
    EXPECT_EQ(vantrel::LinkCount(parent, 3), 1);
}

// The same calls give different results by the slot's isList flag: slot 1 ends with one link, the
// last made, while slot 3 keeps three in the order they were made.
TEST(Linking, SingleSlotReplacesListSlotAppends)
{
    ProbeChannel parent = MakeTypedParent();
    Quen_FloatChannel first, second;
    ASSERT_TRUE(vantrel::Link(parent, 1, first, nullptr));
    ASSERT_TRUE(vantrel::Link(parent, 1, second, nullptr));
    EXPECT_EQ(parent.GetChildFromLinkPosition(1, 0), &second);
    // Null here shows that the first channel was replaced and not moved to a second position.
    EXPECT_EQ(parent.GetChildFromLinkPosition(1, 1), nullptr);

    ASSERT_TRUE(vantrel::Link(parent, 3, first, nullptr));
    ASSERT_TRUE(vantrel::Link(parent, 3, second, nullptr));
    ASSERT_TRUE(vantrel::Link(parent, 3, first, nullptr));  // the same channel twice is two links
    EXPECT_EQ(vantrel::LinkCount(parent, 3), 3);
    EXPECT_EQ(parent.GetChildFromLinkPosition(3, 0), &first);
    EXPECT_EQ(parent.GetChildFromLinkPosition(3, 1), &second);
    EXPECT_EQ(parent.GetChildFromLinkPosition(3, 2), &first);
}

// Slots: 0 single, 1 list, 2 single, 3 list, 4 single. Children a..e.
struct PositionCase {
    const char* what;
    std::vector<std::pair<int, int>> links;  // (slot, child)
    std::vector<int> positions;              // child at GetChild(i), -1 for null; then null
};

// A single slot takes exactly one position, linked or not, and a list slot takes one for each of
// its links. In the third case slot 0 gives null, slot 1 gives children 1 and 2, slot 2 gives
// null, slot 3 gives child 4 and slot 4 gives null, hence -1, 1, 2, -1, 4, -1.
const PositionCase kPositionCases[] = {
    {"nothing linked: the single slots are positions, the lists none", {}, {-1, -1, -1}},
    {"every slot linked", {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {3, 4}, {3, 0}, {4, 2}}, {0, 1, 2, 3, 4, 0, 2}},
    {"unlinked single slots stay positions", {{1, 1}, {1, 2}, {3, 4}}, {-1, 1, 2, -1, 4, -1}},
    {"an empty list slot takes no position", {{0, 0}, {2, 3}, {3, 4}, {3, 1}, {4, 2}}, {0, 3, 4, 1, 2}},
    {"both list slots empty", {{0, 0}, {2, 3}, {4, 2}}, {0, 3, 2}},
    {"a single slot linked again holds the last", {{0, 0}, {1, 1}, {0, 3}, {4, 2}, {4, 4}}, {3, 1, -1, 4}},
};

TEST(ChildPositions, CountAcrossListSlots)
{
    for (const PositionCase& c : kPositionCases) {
        SCOPED_TRACE(c.what);
        // All slots take the wildcard type, so the Text channels below are accepted everywhere and
        // only the positions are under test.
        ProbeChannel parent("Node", {{"any", kWildcardTypeId, "IN a", false},
                                     {"any", kWildcardTypeId, "IN list one", true},
                                     {"any", kWildcardTypeId, "IN b", false},
                                     {"any", kWildcardTypeId, "IN list two", true},
                                     {"any", kWildcardTypeId, "IN c", false}});
        Tarv_TextChannel children[5];
        // The links are made in the order listed. That order decides the sequence within a list
        // slot and which channel a single slot keeps.
        for (auto [slot, child] : c.links) ASSERT_TRUE(vantrel::Link(parent, slot, children[child], nullptr));

        int i = 0;
        for (int expected : c.positions) {
            SCOPED_TRACE("position " + std::to_string(i));
            EXPECT_EQ(parent.GetChild(i), expected < 0 ? nullptr : &children[expected]);
            ++i;
        }
        // After the loop i equals the number of expected positions, so this is the first index
        // past the last one.
        EXPECT_EQ(parent.GetChild(i), nullptr) << "past the end";
        EXPECT_EQ(parent.GetChild(-1), nullptr);
    }
}

// The positions are kept as links change, so each change must show at once.
TEST(ChildPositions, FollowUnlinkingAndRedeclaring)
{
    ProbeChannel parent("Node",
                        {{"any", kWildcardTypeId, "IN list", true}, {"any", kWildcardTypeId, "IN a", false}});
    Tarv_TextChannel a, b;
    ASSERT_TRUE(vantrel::Link(parent, 0, a, nullptr));
    ASSERT_TRUE(vantrel::Link(parent, 1, b, nullptr));
    // The list in slot 0 holds one link and so takes position 0, which moves the single slot 1 to
    // position 1.
    EXPECT_EQ(parent.GetChild(1), &b);

    vantrel::UnlinkAll(parent);
    // With the list empty, the single slot moves down from position 1 to position 0 and reads as
    // null there.
    EXPECT_EQ(parent.GetChild(0), nullptr) << "the single slot, now unlinked";
    EXPECT_EQ(parent.GetChild(1), nullptr) << "past the end";

    ASSERT_TRUE(vantrel::Link(parent, 0, a, nullptr));
    // A count of 0 takes away the declarations themselves, so even the single slot no longer has a
    // position, although a channel was linked just before.
    parent.SetChildCreationCount(0);
    EXPECT_EQ(parent.GetChild(0), nullptr) << "no slots, no positions";
}

TEST(ChildPositions, LinkPositionReachesEveryLinkOfAnySlot)
{
    ProbeChannel parent("Node", {{"any", kWildcardTypeId, "IN a", false},
                                 {"any", kWildcardTypeId, "IN list one", true},
                                 {"any", kWildcardTypeId, "IN b", false},
                                 {"any", kWildcardTypeId, "IN list two", true}});
    Tarv_TextChannel a, b, c, d;
    ASSERT_TRUE(vantrel::Link(parent, 1, a, nullptr));
    ASSERT_TRUE(vantrel::Link(parent, 1, b, nullptr));
    ASSERT_TRUE(vantrel::Link(parent, 2, c, nullptr));
    ASSERT_TRUE(vantrel::Link(parent, 3, d, nullptr));

    struct Reach {
        int slot, n;
        Tarv_Channel* expected;
    };
    // Here n counts within one slot, not across the whole channel: d is link 0 of slot 3, although
    // it is child position 4 after null, a, b and c. The rows with null cover an unlinked slot,
    // the index after the last link, and slots or links out of range.
    const Reach reaches[] = {
        {0, 0, nullptr}, {1, 0, &a},       {1, 1, &b},       {1, 2, nullptr},
        {2, 0, &c},      {2, 1, nullptr},  {3, 0, &d},       {3, 1, nullptr},
        {4, 0, nullptr}, {-1, 0, nullptr}, {1, -1, nullptr},
    };
    for (const Reach& r : reaches)
        EXPECT_EQ(parent.GetChildFromLinkPosition(r.slot, r.n), r.expected)
            << "slot " << r.slot << " link " << r.n;
}

// The lookup by link position is kept beside the links, so each change must
// show at once: links added until their array moves, links dropped, slots
// declared again, and slots past the first few, which are looked up apart.
TEST(ChildPositions, LinkPositionFollowsEveryChange)
{
    // Starts with no slots, and the loop then declares them one by one, each call adding the next
    // index.
    ProbeChannel parent("Node");
    for (int slot = 0; slot < 12; ++slot)
        parent.SetChildCreateType(vantrel::test::SlotRecord({"any", kWildcardTypeId, "IN list", true}, slot),
                                  slot);
    Tarv_TextChannel children[40];
    // Expects link n of the slot to be children[n], and nothing after count links. It returns an
    // empty string when all is well and otherwise the first mismatch, so that the assertion prints
    // what was wrong.
    const auto reaches = [&](int slot, int count) {
        for (int n = 0; n < count; ++n)
            if (parent.GetChildFromLinkPosition(slot, n) != &children[n])
                return "slot " + std::to_string(slot) + " link " + std::to_string(n) + " is not its channel";
        if (parent.GetChildFromLinkPosition(slot, count) != nullptr)
            return "slot " + std::to_string(slot) + " reaches past its " + std::to_string(count) + " links";
        return std::string();
    };

    // Includes the first and the last declared slot, 0 and 11. Each gets the same 40 channels in
    // the same order, which is what the lambda above relies on.
    for (int slot : {0, 7, 8, 11}) {
        for (int n = 0; n < 40; ++n) {
            ASSERT_TRUE(vantrel::Link(parent, slot, children[n], nullptr));
            // Checks all links made so far after each new one, so a lookup left pointing at an old
            // array shows at the very link that moved it.
            ASSERT_EQ(reaches(slot, n + 1), "") << "after link " << n;
        }
    }
    // Slot 1 was never linked and must stay empty although its neighbours have grown.
    EXPECT_EQ(reaches(1, 0), "");

    vantrel::UnlinkAll(parent);
    for (int slot : {0, 7, 8, 11}) EXPECT_EQ(reaches(slot, 0), "") << "after unlinking";

    ASSERT_TRUE(vantrel::Link(parent, 3, children[0], nullptr));
    EXPECT_EQ(reaches(3, 1), "");
    // Only slots 0 and 1 remain, so the link just made in slot 3 must no longer be reachable.
    parent.SetChildCreationCount(2);
    EXPECT_EQ(reaches(3, 0), "") << "the slot is no longer declared";
}

// Makes a record whose fixedIndex is free to disagree with the slot it will be declared in, which
// SlotRecord does not allow. The copies stop one byte short of each array and so rely on the last
// byte of a new record being zero.
ChildCreation Declared(const char* label, const TarvGuid& typeId, const char* typeName, int fixedIndex)
{
    ChildCreation record;
    std::strncpy(record.label, label, sizeof record.label - 1);
    std::strncpy(record.type.name, typeName, sizeof record.type.name - 1);
    record.type.typeId = typeId;
    record.fixedIndex = fixedIndex;
    return record;
}

TEST(SlotDeclarations, KeptByTheSlotIndexGivenNotByFixedIndex)
{
    // Slot 1 is declared before slot 0 exists, and the fixedIndex values 7 and 5 match neither
    // slot. If the records were placed by fixedIndex or by order of arrival, the labels below
    // would come out elsewhere.
    ProbeChannel parent("Node");
    parent.SetChildCreationCount(0);
    // Declared out of order, with fixedIndex values that point elsewhere.
    parent.SetChildCreateType(Declared("IN second", kTextTypeId, "Text", 7), 1);
    parent.SetChildCreateType(Declared("IN first", kValueTypeId, "Value", 5), 0);

    ASSERT_EQ(vantrel::SlotCount(parent), 2);
    EXPECT_STREQ(vantrel::SlotDeclaration(parent, 0)->label, "IN first");
    EXPECT_EQ(vantrel::SlotDeclaration(parent, 0)->fixedIndex, 5);
    EXPECT_STREQ(vantrel::SlotDeclaration(parent, 1)->label, "IN second");
    EXPECT_EQ(vantrel::SlotDeclaration(parent, 1)->fixedIndex, 7);

    // Linking goes by the same index.
    Tarv_TextChannel text;
    Quen_FloatChannel value;
    std::string error;
    EXPECT_TRUE(vantrel::Link(parent, 1, text, &error)) << error;
    EXPECT_TRUE(vantrel::Link(parent, 0, value, &error)) << error;
    // The same Text channel that slot 1 took is refused by slot 0, which shows that the type check
    // reads the record kept at the index given.
    EXPECT_FALSE(vantrel::Link(parent, 0, text, nullptr));

    // Declaring a slot again replaces its record.
    parent.SetChildCreateType(Declared("IN again", kWildcardTypeId, "any", 1), 1);
    // Still 2, because a declaration at an index in use overwrites the record and does not add
    // one.
    EXPECT_EQ(vantrel::SlotCount(parent), 2);
    EXPECT_STREQ(vantrel::SlotDeclaration(parent, 1)->label, "IN again");
}

}  // namespace
