// Copy construction and assignment of the three classes, linked directly (the
// modules export their classes whole for this). Numbers here are relative:
// the process may have made instances before. What a Wirecatch copy does with
// the socket is tests/wirecatch/copies_test.cpp's.
#include "log_capture.h"

#include "channel_types.h"
#include "links.h"
#include "sheafsifter.h"
#include "tagsifter.h"
#include "tagsifter_contract.h"
#include "wirecatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

namespace vantrel::test {
namespace {

int LastNumber(const LogCapture& log)
{
    for (auto line = log.lines.rbegin(); line != log.lines.rend(); ++line)
        if (line->text == "instance= " && line->form == DebugForm::Int) return line->intValue;
    return -1;
}

// The current value as the base holds it, without evaluating the channel.
float CurrentValue(Quen_FloatChannel& channel) { return channel.Quen_FloatChannel::GetFloat(); }

void LinkOrFail(Tarv_Channel& parent, int slot, Tarv_Channel& child)
{
    std::string error;
    ASSERT_TRUE(Link(parent, slot, child, &error)) << error;
}

template <typename T>
class FrameCopy : public ::testing::Test {
};
using Classes = ::testing::Types<Wirecatch, Tagsifter, Sheafsifter>;
struct ClassName {
    template <typename T>
    static std::string GetName(int)
    {
        if (std::is_same_v<T, Wirecatch>) return "Wirecatch";
        return std::is_same_v<T, Tagsifter> ? "Tagsifter" : "Sheafsifter";
    }
};
TYPED_TEST_SUITE(FrameCopy, Classes, ClassName);

TYPED_TEST(FrameCopy, CopyTakesTheSourcesNameAndValueButNoNumber)
{
    LogCapture log;
    TypeParam source;
    const int sourceNumber = LastNumber(log);
    ASSERT_GT(sourceNumber, 0);
    source.SetChannelName("Renamed source");
    source.SetFloat(7.5f);

    log.Clear();
    {
        TypeParam copy(source);
        EXPECT_TRUE(log.lines.empty()) << "a copy writes no banner and no instance line";
        EXPECT_STREQ(copy.GetChannelName(), "Renamed source");
        EXPECT_EQ(CurrentValue(copy), 7.5f);
        EXPECT_EQ(SlotCount(copy), SlotCount(source));
    }
    // Destroying the copy writes what destroying any instance of the class writes.
    const std::size_t destructionLines = std::is_same_v<TypeParam, Wirecatch> ? 1 : 0;
    EXPECT_EQ(log.lines.size(), destructionLines);

    TypeParam next;
    EXPECT_EQ(LastNumber(log), sourceNumber + 1);
}

TYPED_TEST(FrameCopy, AssignmentTakesTheSourcesNameAndValueButNoNumber)
{
    LogCapture log;
    TypeParam source;
    TypeParam target;
    const int targetNumber = LastNumber(log);
    source.SetChannelName("Assigned name");
    source.SetFloat(-3.25f);

    log.Clear();
    TypeParam& result = (target = source);
    EXPECT_EQ(&result, &target);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_STREQ(target.GetChannelName(), "Assigned name");
    EXPECT_EQ(CurrentValue(target), -3.25f);

    TypeParam next;
    EXPECT_EQ(LastNumber(log), targetNumber + 1);
}

TYPED_TEST(FrameCopy, SelfAssignmentChangesNothing)
{
    LogCapture log;
    TypeParam channel;
    channel.SetChannelName("Kept");
    channel.SetFloat(2.5f);
    const ChildCreation before = *SlotDeclaration(channel, 0);
    ChannelPtr input = MakeHostChannel(before.type.name);
    ASSERT_TRUE(input);
    LinkOrFail(channel, 0, *input);

    log.Clear();
    TypeParam& same = channel;
    EXPECT_EQ(&(channel = same), &channel);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_STREQ(channel.GetChannelName(), "Kept");
    EXPECT_EQ(CurrentValue(channel), 2.5f);
    EXPECT_EQ(LinkCount(channel, 0), 1);
    EXPECT_EQ(channel.GetChild(0), input.get());
    EXPECT_EQ(std::memcmp(SlotDeclaration(channel, 0), &before, sizeof before), 0);
}

// A Tagsifter's message buffer is an own field: a copy or an assigned target
// decodes the source's message without any Buffer linked to it.
class FrameTagsifterCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        static_cast<Tarv_BufferChannel&>(*buffer).SetData(kMessage, sizeof kMessage);
        LinkOrFail(source, tagsifter::kMessageSlot, *buffer);
        LinkOrFail(source, tagsifter::kTextArgumentsSlot, *sourceText);
        ASSERT_EQ(source.GetFloat(), 1.0f);
        ASSERT_STREQ(AsText(*sourceText).GetText(), "hi");
    }

    static Tarv_TextChannel& AsText(Tarv_Channel& channel) { return static_cast<Tarv_TextChannel&>(channel); }

    // "/a" with one string argument "hi".
    static constexpr unsigned char kMessage[12] = {'/', 'a', 0, 0, ',', 's', 0, 0, 'h', 'i', 0, 0};

    ChannelPtr buffer = MakeHostChannel("Buffer");
    ChannelPtr sourceText = MakeHostChannel("Text");
    ChannelPtr targetText = MakeHostChannel("Text");
    Tagsifter source;
};

TEST_F(FrameTagsifterCopy, ACopyDecodesTheSourcesMessage)
{
    Tagsifter copy(source);  // links stay with the source: nothing at the copy's input
    LinkOrFail(copy, tagsifter::kTextArgumentsSlot, *targetText);
    EXPECT_EQ(copy.DecodeMessage(0, sizeof kMessage, sizeof kMessage), 1);
    EXPECT_STREQ(AsText(*targetText).GetText(), "hi");
}

TEST_F(FrameTagsifterCopy, AnAssignedTargetDecodesTheSourcesMessage)
{
    Tagsifter target;
    target = source;
    LinkOrFail(target, tagsifter::kTextArgumentsSlot, *targetText);
    EXPECT_EQ(target.DecodeMessage(0, sizeof kMessage, sizeof kMessage), 1);
    EXPECT_STREQ(AsText(*targetText).GetText(), "hi");
}

TEST_F(FrameTagsifterCopy, SelfAssignmentKeepsTheMessage)
{
    AsText(*sourceText).SetText("overwritten");
    Tagsifter& same = source;
    source = same;
    EXPECT_EQ(source.DecodeMessage(0, sizeof kMessage, sizeof kMessage), 1);
    EXPECT_STREQ(AsText(*sourceText).GetText(), "hi");
}

}  // namespace
}  // namespace vantrel::test
