// What construction, destruction and the project file do with each module's
// instances: the banner, the numbering, the twenty slot declarations, the
// destruction lines, and SaveChannel/LoadChannel passing the base's result on.
#include "fresh_module.h"
#include "module_cases.h"

#include "links.h"
#include "project_file.h"
#include "tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#ifndef VANTREL_BUILD_DATE
#error "VANTREL_BUILD_DATE must be the date the build gives the plug-ins"
#endif

namespace vantrel::test {
namespace {

// Runs each test once for every module. FreshModule gives each test a module of its own, so the
// numbers can be checked as absolute values starting at 1.
class FrameInstance : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(FrameInstance, ConstructionWritesTheBannerThenTheInstanceLine)
{
    FreshModule module(GetParam().name);
    // Capturing starts after the module is loaded, so the four lines counted below come from
    // construction alone. The channel is declared last and is therefore destroyed first, while the
    // log and the module still exist.
    LogCapture log;
    ChannelPtr channel = module.Create();
    ASSERT_TRUE(channel);

    ASSERT_EQ(log.lines.size(), 4u);
    const CapturedLine& blank = log.lines[0];
    EXPECT_EQ(blank.output, TarvDebugOutput::Banner);
    EXPECT_EQ(blank.form, DebugForm::Text);
    EXPECT_EQ(blank.text, " ");

    const CapturedLine& plugin = log.lines[1];
    EXPECT_EQ(plugin.output, TarvDebugOutput::Banner);
    EXPECT_EQ(plugin.form, DebugForm::String);
    EXPECT_EQ(plugin.text, "Plug-in ");
    // The variable part of a line travels apart from its text, so the label and the name are
    // checked separately.
    EXPECT_EQ(plugin.stringValue, GetParam().name);

    const CapturedLine& copyright = log.lines[2];
    EXPECT_EQ(copyright.output, TarvDebugOutput::Banner);
    EXPECT_EQ(copyright.form, DebugForm::String);
    EXPECT_EQ(copyright.text, "Copyright (C) the Vantrel OSC plug-ins authors, ");
    // Equality alone would accept a date in the wrong form if the build passed one, so the pattern
    // below checks the form too.
    EXPECT_EQ(copyright.stringValue, VANTREL_BUILD_DATE);
    // Month, day without padding, four-digit year: "Dec 2 2026".
    EXPECT_TRUE(std::regex_match(copyright.stringValue,
                                 std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                            "[1-9][0-9]? [0-9]{4}")))
        << copyright.stringValue;

    const CapturedLine& instance = log.lines[3];
    EXPECT_EQ(instance.output, TarvDebugOutput::Message);
    EXPECT_EQ(instance.form, DebugForm::Int);
    EXPECT_EQ(instance.text, "instance= ");
    EXPECT_EQ(instance.intValue, 1);
}

TEST_P(FrameInstance, NumbersAreNeverReusedWithinOneLoad)
{
    FreshModule module(GetParam().name);
    LogCapture log;
    {
        ChannelPtr first = module.Create();
        EXPECT_EQ(LastInstanceNumber(log), 1);
        ChannelPtr second = module.Create();
        EXPECT_EQ(LastInstanceNumber(log), 2);
        // Number 1 is freed while number 2 still lives, and the next instance must be 3. After the
        // block no instance is left, yet the fourth gets 4: the counter follows constructions, not
        // living instances.
        first.reset();
        ChannelPtr third = module.Create();
        EXPECT_EQ(LastInstanceNumber(log), 3);
    }
    ChannelPtr fourth = module.Create();
    EXPECT_EQ(LastInstanceNumber(log), 4);
}

TEST_P(FrameInstance, DestructionLines)
{
    FreshModule module(GetParam().name);
    ChannelPtr channel = module.Create();
    ASSERT_TRUE(channel);
    // Set up after Create, so that the construction lines are not among those counted.
    LogCapture log;
    channel.reset();

    if (GetParam().logsDestruction) {
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].output, TarvDebugOutput::Message);
        EXPECT_EQ(log.lines[0].form, DebugForm::Text);
        EXPECT_EQ(log.lines[0].text, std::string(GetParam().name) + ": destructor call ...");
    } else {
        // The message is evaluated only when the check fails, and then there is at least one line
        // for front() to return.
        EXPECT_TRUE(log.lines.empty()) << log.Texts().front();
    }
}

TEST_P(FrameInstance, SaveChannelPassesTheBasesResultOn)
{
    FreshModule module(GetParam().name);
    ChannelPtr channel = module.Create();
    ASSERT_TRUE(channel);
    Tree tree(DefaultPluginDir());

    nlohmann::json saved;
    TarvFileSaver saver(saved, tree);
    EXPECT_TRUE(channel->SaveChannel(saver));
    // A new channel bears its module's name, so finding that name in the JSON shows that the call
    // reached the base.
    EXPECT_EQ(saved.value("name", ""), GetParam().name);  // the base wrote it

    nlohmann::json refused;
    TarvFileSaver failing(refused, tree);
    // The flag makes the base's save fail; the module must return that false and not a result of
    // its own.
    failing.failing = true;
    EXPECT_FALSE(channel->SaveChannel(failing));
}

TEST_P(FrameInstance, LoadChannelPassesTheBasesResultOn)
{
    FreshModule module(GetParam().name);
    ChannelPtr channel = module.Create();
    ASSERT_TRUE(channel);
    Tree tree(DefaultPluginDir());

    const nlohmann::json renamed = {{"name", "Loaded"}};
    TarvFileLoader loader(renamed, tree);
    EXPECT_TRUE(channel->LoadChannel(loader, nullptr)) << loader.error;
    EXPECT_STREQ(channel->GetChannelName(), "Loaded");

    const nlohmann::json other = {{"name", "Not loaded"}};
    // A different name is offered, so the last check can tell a refused load from one that went
    // through: the channel must still be called Loaded.
    TarvFileLoader failing(other, tree);
    failing.failing = true;
    EXPECT_FALSE(channel->LoadChannel(failing, nullptr));
    EXPECT_STREQ(channel->GetChannelName(), "Loaded");

    // The base refusing on its own, not through the flag.
    const nlohmann::json dangling = {{"links", {{{"slot", 0}, {"to", "nowhere"}}}}};
    // The tree has no channel called nowhere for the link at slot 0, so the base refuses while the
    // flag is unset. The name in the error shows that the refusal came from this link.
    TarvFileLoader refusing(dangling, tree);
    EXPECT_FALSE(channel->LoadChannel(refusing, nullptr));
    EXPECT_NE(refusing.error.find("nowhere"), std::string::npos) << refusing.error;
}

INSTANTIATE_TEST_SUITE_P(Modules, FrameInstance, ::testing::ValuesIn(kModuleCases), ModuleCaseName);

// One expected slot declaration. The strings are compared character by character, so a label
// changed in a module has to be changed here in the same way.
struct SlotCase {
    const char* module;
    // The index passed to SetChildCreateType, which is also the one the record is looked up by.
    int slot;
    const char* typeName;
    TarvGuid typeId;
    const char* label;
    // Equal to slot except for Tagsifter's two argument slots, 2 and 3, which have -1 because they
    // are lists.
    int fixedIndex;
    int creationMode;
};

// The rows may stand in any order, since the test picks them by module name. There are ten for
// Wirecatch and five each for Tagsifter and Sheafsifter.
const SlotCase kSlotCases[] = {
    {"Wirecatch", 0, "Text", kTextTypeId, "IN local IP address", 0, 1},
    {"Wirecatch", 1, "Value", kValueTypeId, "IN local port", 1, 1},
    {"Wirecatch", 2, "Value", kValueTypeId, "IN interpretation decodeMode (value)", 2, 1},
    {"Wirecatch", 3, "Text", kTextTypeId, "OUT data (text)", 3, 0},
    {"Wirecatch", 4, "Value", kValueTypeId, "OUT data (value)", 4, 0},
    {"Wirecatch", 5, "Value Vector", kValueVectorTypeId, "OUT data (vector)", 5, 0},
    {"Wirecatch", 6, "Matrix", kMatrixTypeId, "OUT data (matrix)", 6, 0},
    {"Wirecatch", 7, "Buffer", kBufferTypeId, "OUT bufffer", 7, 0},
    {"Wirecatch", 8, "Text", kTextTypeId, "OUT sender IP address (text)", 8, 0},
    {"Wirecatch", 9, "Value", kValueTypeId, "OUT sender port (value)", 9, 0},
    {"Tagsifter", 0, "Buffer", kBufferTypeId, "IN OSC Message (Buffer)", 0, 2},
    {"Tagsifter", 1, "Text", kTextTypeId, "OUT OSC Address Pattern (Text)", 1, 1},
    {"Tagsifter", 2, "Text", kTextTypeId, "OUT OSC Argument (Text)", -1, 1},
    {"Tagsifter", 3, "Value", kValueTypeId, "OUT OSC Argument (Value)", -1, 0},
    {"Tagsifter", 4, "Text", kTextTypeId, "OUT OSC Type Tag (optional, Value)", 4, 1},
    {"Sheafsifter", 0, "Buffer", kBufferTypeId, "IN OSC package (Buffer)", 0, 1},
    {"Sheafsifter", 1, "Value", kValueTypeId, "OUT budle time stamp(Value)", 1, 0},
    {"Sheafsifter", 2, "Buffer", kBufferTypeId, "OUT OSC Message Buffer", 2, 1},
    {"Sheafsifter", 3, "Value", kValueTypeId, "OUT Tagsifter (Value)", 3, 2},
    {"Sheafsifter", 4, "ZANDO", kWildcardTypeId, "OUT Processing tree (Any)", 4, 0},
};

// Every slot as the host received it from SetChildCreateType, at the index
// passed with it (which for a list slot is not its fixedIndex).
TEST(FrameSlots, AllTwentyAsTheirTablesGiveThem)
{
    for (const ModuleCase& moduleCase : kModuleCases) {
        SCOPED_TRACE(moduleCase.name);
        FreshModule module(moduleCase.name);
        ChannelPtr channel = module.Create();
        EXPECT_TRUE(channel);
        if (!channel) continue;

        int declared = 0;
        for (const SlotCase& slot : kSlotCases) {
            if (std::strcmp(slot.module, moduleCase.name) != 0) continue;
            ++declared;
            SCOPED_TRACE("slot " + std::to_string(slot.slot));
            const ChildCreation* record = SlotDeclaration(*channel, slot.slot);
            EXPECT_NE(record, nullptr);
            if (!record) continue;
            EXPECT_STREQ(record->type.name, slot.typeName);
            EXPECT_TRUE(record->type.typeId == slot.typeId);
            EXPECT_STREQ(record->label, slot.label);
            EXPECT_EQ(record->fixedIndex, slot.fixedIndex);
            EXPECT_EQ(record->creationMode, slot.creationMode);
            EXPECT_EQ(record->switchB, 0);
            // The record's defaults, which no declaration touches.
            EXPECT_TRUE(record->type.baseTypeId == kWildcardTypeId);
            EXPECT_TRUE(record->extraTypeId == TarvGuid{});
            EXPECT_EQ(record->switchA, 0);
            EXPECT_EQ(record->extraWord, 0u);
        }
        EXPECT_EQ(SlotCount(*channel), declared);
    }
}

}  // namespace
}  // namespace vantrel::test
