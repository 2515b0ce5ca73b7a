// The services of the base classes and the host's data channels: names,
// runtime files, the base's copy, Text and Buffer storage, type identifiers.
#include "channel_types.h"
#include "class_ids.h"
#include "links.h"
#include "probe_channel.h"
#include "tarv_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vantrel::test::ProbeChannel;

// Checks what channels keep of the data they are given, mostly by changing the source afterwards
// and expecting the stored value to stay. ExpectCopyOf holds the comparison that the copy
// constructor and assignment tests share, with Source supplying the channel to copy. The Text and
// Buffer tests also compare storage addresses, to tell reuse of an allocation from a new one. The
// identifier tests run over two tables, one of types MakeHostChannel can make and one of plug-in
// classes.
TEST(ChannelName, CopiedAndCutTo79Characters)
{
    ProbeChannel channel("Probe");
    char name[] = "Renamed";
    channel.SetChannelName(name);
    name[0] = 'X';
    EXPECT_STREQ(channel.GetChannelName(), "Renamed");

    std::string longName(120, 'n');
    channel.SetChannelName(longName.c_str());
    EXPECT_EQ(std::string(channel.GetChannelName()), longName.substr(0, 79));

    // Null clears the name to an empty string; readers still get a valid pointer.
    channel.SetChannelName(nullptr);
    ASSERT_NE(channel.GetChannelName(), nullptr);
    EXPECT_STREQ(channel.GetChannelName(), "");
}

TEST(AddDLLDepend, AppendsKeepingDuplicates)
{
    ProbeChannel channel("Probe");
    Tarv_List list;
    list.files = {"already.dll"};
    channel.AddDLLDepend("a.dll", &list);
    channel.AddDLLDepend("b.dll", &list);
    // The repeated name is appended again: one entry beforehand and three calls make four.
    channel.AddDLLDepend("a.dll", &list);
    EXPECT_EQ(list.files, (std::vector<std::string>{"already.dll", "a.dll", "b.dll", "a.dll"}));
}

// A channel with slots, a current value and links, to be copied.
struct Source {
    // Declared before channel, so it is destroyed after the channel that links to it.
    Quen_FloatChannel linked;
    ProbeChannel channel{
        "Source", {{"Value", kValueTypeId, "IN value", false}, {"any", kWildcardTypeId, "OUT list", true}}};
    Source()
    {
        channel.SetFloat(2.5f);
        EXPECT_TRUE(vantrel::Link(channel, 0, linked, nullptr));
        // Both slots link to the same channel, so one pointer is enough to check either slot
        // later.
        EXPECT_TRUE(vantrel::Link(channel, 1, linked, nullptr));
    }
};

// Call it last in a test: it renames the copy at the end, after which the two no longer match.
void ExpectCopyOf(ProbeChannel& copy, ProbeChannel& source, Quen_FloatChannel& linked)
{
    EXPECT_STREQ(copy.GetChannelName(), "Source");
    EXPECT_STREQ(copy.GetChannelType()->name, "Source");
    EXPECT_EQ(copy.GetChannelType()->typeId, vantrel::test::kProbeTypeId);
    EXPECT_EQ(copy.GetChannelType()->baseTypeId, kValueTypeId);
    ASSERT_EQ(vantrel::SlotCount(copy), 2);
    EXPECT_STREQ(vantrel::SlotDeclaration(copy, 0)->label, "IN value");
    EXPECT_EQ(vantrel::SlotDeclaration(copy, 0)->type.typeId, kValueTypeId);
    EXPECT_STREQ(vantrel::SlotDeclaration(copy, 1)->label, "OUT list");
    EXPECT_EQ(vantrel::SlotDeclaration(copy, 1)->fixedIndex, -1);
    // The qualified name bypasses virtual dispatch, so this reads the value taken over in the copy
    // and does not run ProbeChannel's own GetFloat.
    EXPECT_EQ(copy.Quen_FloatChannel::GetFloat(), 2.5f);

    // Not the links: the copy starts unlinked, the source keeps its own.
    EXPECT_EQ(copy.GetChild(0), nullptr);
    EXPECT_EQ(copy.GetChildFromLinkPosition(1, 0), nullptr);
    EXPECT_EQ(source.GetChildFromLinkPosition(0, 0), &linked);
    EXPECT_EQ(source.GetChildFromLinkPosition(1, 0), &linked);

    // Each has its own state from then on.
    copy.SetChannelName("Copy");
    Quen_FloatChannel other;
    ASSERT_TRUE(vantrel::Link(copy, 0, other, nullptr));
    // A name or link list shared between the two would show the copy's changes here.
    EXPECT_STREQ(source.GetChannelName(), "Source");
    EXPECT_EQ(source.GetChildFromLinkPosition(0, 0), &linked);
}

TEST(BaseCopy, TakesNameTypeSlotsAndValueNotLinks)
{
    Source source;
    ProbeChannel copy(source.channel);
    ExpectCopyOf(copy, source.channel, source.linked);
}

TEST(BaseCopy, AssignmentDropsTheTargetsOwnLinks)
{
    Source source;
    Quen_FloatChannel targetsOwn;
    // Three slots against the source's two: if assignment merged and did not replace, SlotCount
    // would not be 2.
    ProbeChannel target("Target", {{"any", kWildcardTypeId, "IN a", false},
                                   {"any", kWildcardTypeId, "IN b", false},
                                   {"any", kWildcardTypeId, "IN c", false}});
    // If assignment kept this link, GetChild(0) in ExpectCopyOf would not be null.
    ASSERT_TRUE(vantrel::Link(target, 0, targetsOwn, nullptr));
    target = source.channel;
    ExpectCopyOf(target, source.channel, source.linked);
}

// Null means never set, so a reader can tell a channel without text from one holding an empty
// text.
TEST(TextChannel, NullUntilTheFirstSetThenACopy)
{
    Tarv_TextChannel text;
    EXPECT_EQ(text.GetText(), nullptr);

    char source[] = "hello";
    text.SetText(source);
    source[0] = 'J';
    EXPECT_STREQ(text.GetText(), "hello");

    text.SetText("");
    ASSERT_NE(text.GetText(), nullptr) << "an empty text is not null";
    EXPECT_STREQ(text.GetText(), "");
}

TEST(TextChannel, KeepsItsStorageAndGrowsForLongerText)
{
    Tarv_TextChannel text;
    text.SetText("a longer first text");
    const char* storage = text.GetText();
    // Shorter text must not shrink the storage: 19 characters, then 5, then 19 again all stay at
    // one address.
    text.SetText("short");
    EXPECT_EQ(text.GetText(), storage);
    EXPECT_STREQ(text.GetText(), "short");
    text.SetText("a longer first text");
    EXPECT_EQ(text.GetText(), storage) << "as long as the longest so far";

    // Its own text, or a part of it, is a valid source.
    text.SetText(text.GetText() + 9);
    // Offset 9 skips "a longer ". With the storage reused, bytes 9 to 19, terminator included,
    // move to 0 to 10, so source and target overlap and the copying has to allow for that.
    EXPECT_STREQ(text.GetText(), "first text");
    // 64 characters exceed the 19 held so far, so the storage must grow and its address may
    // change; only the content is checked. The temporary string ends with this statement, so its
    // characters must have been copied.
    text.SetText(std::string(64, 'x').c_str());
    EXPECT_EQ(std::strlen(text.GetText()), 64u);
}

TEST(TextChannel, CopyHasItsOwnText)
{
    Tarv_TextChannel unset;
    Tarv_TextChannel unsetCopy(unset);
    EXPECT_EQ(unsetCopy.GetText(), nullptr);

    Tarv_TextChannel text;
    text.SetText("shared?");
    Tarv_TextChannel copy(text);
    // Checked before the contents, since equal pointers would make the text comparison prove
    // nothing.
    ASSERT_NE(copy.GetText(), text.GetText());
    EXPECT_STREQ(copy.GetText(), "shared?");
    // Shorter text is written into the existing storage, so a shared buffer would now read "no" in
    // the copy.
    text.SetText("no");
    EXPECT_STREQ(copy.GetText(), "shared?");
}

TEST(TextChannel, AssignmentTakesTheTextOrItsAbsenceAndTheTargetStaysUsable)
{
    Tarv_TextChannel unset;
    Tarv_TextChannel text;
    text.SetText("held before");
    text = unset;
    EXPECT_EQ(text.GetText(), nullptr);
    // Its storage went with the text: the next text gets storage of its own.
    text.SetText("set after");
    EXPECT_STREQ(text.GetText(), "set after");
    text = unset;
    text = unset;
    EXPECT_EQ(text.GetText(), nullptr);

    Tarv_TextChannel other;
    other.SetText("other's");
    text = other;
    ASSERT_NE(text.GetText(), nullptr);
    EXPECT_NE(text.GetText(), other.GetText());
    EXPECT_STREQ(text.GetText(), "other's");
    unset = text;
    EXPECT_STREQ(unset.GetText(), "other's");
}

TEST(BufferChannel, CopiesWhatItIsGiven)
{
    Tarv_BufferChannel buffer;
    EXPECT_EQ(buffer.GetByteCount(), 0u);

    unsigned char bytes[] = {0x2f, 0x00, 0x61, 0xff, 0x00};
    buffer.SetData(bytes, sizeof bytes);
    bytes[0] = 0;
    ASSERT_EQ(buffer.GetByteCount(), 5u);
    // Compared by length, because a string comparison would stop at the zero in byte 1.
    EXPECT_EQ(std::memcmp(buffer.GetData(), "\x2f\x00\x61\xff\x00", 5), 0) << "zero bytes included";

    buffer.SetData(nullptr, 5);
    EXPECT_EQ(buffer.GetByteCount(), 0u) << "no bytes behind a null pointer";
}

TEST(BufferChannel, KeepsItsStorageAndGrowsForLongerContent)
{
    Tarv_BufferChannel buffer;
    std::vector<unsigned char> bytes(64);
    // Each byte equals its index, so a value read back tells which part of the source was stored.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i);
    buffer.SetData(bytes.data(), 64);
    const unsigned char* storage = buffer.GetData();

    buffer.SetData(bytes.data() + 10, 3);
    EXPECT_EQ(buffer.GetData(), storage);
    ASSERT_EQ(buffer.GetByteCount(), 3u);
    EXPECT_EQ(buffer.GetData()[0], 10);
    // A count of zero empties the content but keeps the allocation, as the unchanged address after
    // the next call shows.
    buffer.SetData(bytes.data(), 0);
    EXPECT_EQ(buffer.GetByteCount(), 0u);
    buffer.SetData(bytes.data(), 64);
    EXPECT_EQ(buffer.GetData(), storage);

    // Its own bytes are a valid source.
    buffer.SetData(buffer.GetData() + 60, 4);
    ASSERT_EQ(buffer.GetByteCount(), 4u);
    EXPECT_EQ(buffer.GetData()[0], 60);
    EXPECT_EQ(buffer.GetData()[3], 63);

    // 200 bytes do not fit in the 64 allocated so far, so the address is not compared this time.
    std::vector<unsigned char> longer(200, 0xab);
    buffer.SetData(longer.data(), 200);
    ASSERT_EQ(buffer.GetByteCount(), 200u);
    EXPECT_EQ(buffer.GetData()[199], 0xab);
}

TEST(BufferChannel, CopyHasItsOwnBytes)
{
    Tarv_BufferChannel buffer;
    const unsigned char bytes[] = {1, 2, 3};
    buffer.SetData(bytes, 3);
    Tarv_BufferChannel copy(buffer);
    ASSERT_EQ(copy.GetByteCount(), 3u);
    ASSERT_NE(copy.GetData(), buffer.GetData());
    EXPECT_EQ(copy.GetData()[2], 3);

    Tarv_BufferChannel assigned;
    // Assignment to an existing channel is a separate path from the copy constructor and must also
    // duplicate the bytes.
    assigned = buffer;
    const unsigned char other[] = {9};
    buffer.SetData(other, 1);
    ASSERT_EQ(assigned.GetByteCount(), 3u);
    EXPECT_EQ(assigned.GetData()[0], 1);
}

// Every identifier a channel type carries. The plug-in classes' identifiers
// belong in kPluginClasses.
struct NamedId {
    const char* name;
    TarvGuid id;
};

// The name is both the argument to MakeHostChannel and the type name expected back, so it must
// match exactly, blanks included.
const NamedId kHostTypes[] = {
    {"Text", kTextTypeId},     {"Value", kValueTypeId},   {"Value Vector", kValueVectorTypeId},
    {"Matrix", kMatrixTypeId}, {"Buffer", kBufferTypeId},
};

const std::vector<NamedId> kPluginClasses = {
    {"Wirecatch", kWirecatchClassId},
    {"Tagsifter", kTagsifterClassId},
    {"Sheafsifter", kSheafsifterClassId},
};

TEST(TypeIdentifiers, HostTypesCarryTheirIdentifiers)
{
    for (const NamedId& type : kHostTypes) {
        SCOPED_TRACE(type.name);
        vantrel::ChannelPtr channel = vantrel::MakeHostChannel(type.name);
        ASSERT_NE(channel, nullptr);
        EXPECT_STREQ(channel->GetChannelType()->name, type.name);
        EXPECT_EQ(channel->GetChannelType()->typeId, type.id);
    }
    // The end of "Value Vector" alone is not a known name: the lookup takes the whole name and
    // gives null otherwise.
    EXPECT_EQ(vantrel::MakeHostChannel("Vector"), nullptr);
}

TEST(TypeIdentifiers, DifferFromEachOtherTheWildcardAndZero)
{
    std::vector<NamedId> all(std::begin(kHostTypes), std::end(kHostTypes));
    all.insert(all.end(), kPluginClasses.begin(), kPluginClasses.end());
    const TarvGuid zero{};
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        EXPECT_NE(all[i].id, kWildcardTypeId);
        EXPECT_NE(all[i].id, zero);
        // Starting at i + 1 compares each pair once: 28 pairs for the 8 identifiers.
        for (std::size_t j = i + 1; j < all.size(); ++j)
            EXPECT_NE(all[i].id, all[j].id) << "same as " << all[j].name;
    }
}

}  // namespace
