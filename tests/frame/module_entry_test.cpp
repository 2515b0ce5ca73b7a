// InitDLL, GetType and DoDependencyInit of each module, reached the way the
// host reaches them: through the loader.
#include "fresh_module.h"
#include "module_cases.h"

#include "tarv_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

// Loads a plug-in copy through FreshModule for each entry of kModuleCases and compares what its
// exported functions report with that entry. GetTypeOf looks up GetType by name, and
// ExpectDescribes checks the descriptor behind the returned pointer. The tests declare the module
// before the channels made from it, so the channels are destroyed first. The last test stands
// outside the parameterised suite because it needs three modules loaded at once.
class FrameEntry : public ::testing::TestWithParam<ModuleCase> {};

using GetTypeFn = ChannelType* (*)();

// Null when the module did not open, so callers assert on the result before they call it. The cast
// is unchecked: GetTypeFn has to match the exported function's real signature.
GetTypeFn GetTypeOf(const FreshModule& module)
{
    return module.Get() ? reinterpret_cast<GetTypeFn>(module.Get()->Symbol("GetType")) : nullptr;
}

void ExpectDescribes(const ChannelType& type, const ModuleCase& expected)
{
    EXPECT_STREQ(type.name, expected.name);
    // Starts at the terminator: for Tagsifter, 9 characters long, bytes 9 to the last must be
    // zero. Remains of a longer name would pass the string comparison above but fail here.
    for (std::size_t i = std::strlen(expected.name); i < sizeof type.name; ++i)
        EXPECT_EQ(type.name[i], '\0') << "name byte " << i;
    EXPECT_TRUE(type.typeId == expected.classId);
    EXPECT_TRUE(type.baseTypeId == kValueTypeId);
    EXPECT_EQ(type.typeWordA, 1u);
    EXPECT_EQ(type.typeWordB, 0u);
}

TEST_P(FrameEntry, GetTypeIsFilledBeforeAnyInstanceAndKeepsItsAddress)
{
    FreshModule module(GetParam().name);
    GetTypeFn getType = GetTypeOf(module);
    ASSERT_NE(getType, nullptr);

    ChannelType* first = getType();
    ASSERT_NE(first, nullptr);
    ExpectDescribes(*first, GetParam());
    EXPECT_EQ(getType(), first);
    EXPECT_EQ(module.Get()->Type(), first);
    ExpectDescribes(*first, GetParam());
}

TEST_P(FrameEntry, GetTypeRestoresWhatACallerChangedAndLeavesTheHostsFields)
{
    FreshModule module(GetParam().name);
    GetTypeFn getType = GetTypeOf(module);
    ASSERT_NE(getType, nullptr);
    ChannelType* type = getType();

    std::memset(type->name, 'x', sizeof type->name);  // no terminator left at all
    std::memset(&type->typeId, 0x5a, sizeof type->typeId);
    std::memset(&type->baseTypeId, 0x5a, sizeof type->baseTypeId);
    type->typeWordA = 7;
    type->typeWordB = 9;
    // The two host areas get different patterns, so swapping them would be noticed as well as
    // clearing them.
    std::memset(type->hostWordsA, 0xa5, sizeof type->hostWordsA);
    std::memset(type->hostWordsB, 0xc3, sizeof type->hostWordsB);

    // This call does the restoring, so it has to come before the descriptor is read again.
    EXPECT_EQ(getType(), type);
    ExpectDescribes(*type, GetParam());
    for (std::uint8_t byte : type->hostWordsA) EXPECT_EQ(byte, 0xa5);
    for (std::uint8_t byte : type->hostWordsB) EXPECT_EQ(byte, 0xc3);
}

TEST_P(FrameEntry, InitDllMakesAnInstanceOfTheClassItDescribes)
{
    FreshModule module(GetParam().name);
    ChannelPtr channel = module.Create();
    ASSERT_TRUE(channel);
    EXPECT_STREQ(channel->GetChannelName(), GetParam().name);
    // The loader records the instance's type from GetType.
    ExpectDescribes(*channel->GetChannelType(), GetParam());
}

TEST_P(FrameEntry, DoDependencyInitNamesTheFourRuntimeFilesOnEveryCall)
{
    FreshModule module(GetParam().name);
    ChannelPtr channel = module.Create();
    ASSERT_TRUE(channel);

    const std::vector<std::string> four = {"MSVCR80.DLL", "MSVCP80.DLL", "MSVCM80.DLL",
                                           "Microsoft.VC80.CRT.manifest"};
    Tarv_List list;
    // An entry that is there beforehand shows that the call appends and does not clear the list.
    list.files.push_back("already there");
    channel->DoDependencyInit(&list);
    std::vector<std::string> expected = {"already there"};
    expected.insert(expected.end(), four.begin(), four.end());
    EXPECT_EQ(list.files, expected);

    channel->DoDependencyInit(&list);
    expected.insert(expected.end(), four.begin(), four.end());
    EXPECT_EQ(list.files, expected);  // nine: the list's own entry and the four twice
}

// ModuleCaseName turns the module name into the test's suffix, so names in kModuleCases must be
// unique and made of characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Modules, FrameEntry, ::testing::ValuesIn(kModuleCases), ModuleCaseName);

// All three in one process: each module keeps its descriptor and its counter
// to itself.
TEST(FrameModulesTogether, EachDescribesItsOwnClassAndCountsItsOwnInstances)
{
    FreshModule wirecatch("Wirecatch");
    FreshModule tagsifter("Tagsifter");
    FreshModule sheafsifter("Sheafsifter");
    const FreshModule* modules[] = {&wirecatch, &tagsifter, &sheafsifter};

    // Every module's descriptor asked for before reading any of them back:
    // a descriptor shared across modules would hold the last one's class.
    ChannelType* types[3];
    for (int i = 0; i < 3; ++i) {
        GetTypeFn getType = GetTypeOf(*modules[i]);
        ASSERT_NE(getType, nullptr);
        types[i] = getType();
    }
    // Index i pairs modules with kModuleCases, so both must keep the same order.
    for (int i = 0; i < 3; ++i) ExpectDescribes(*types[i], kModuleCases[i]);
    EXPECT_NE(types[0], types[1]);
    EXPECT_NE(types[1], types[2]);

    // LastInstanceNumber looks at the latest line, so each number is checked right after its
    // Create. The calls are interleaved on purpose: with one counter for all modules, the first
    // Wirecatch would get 3 and not 1.
    LogCapture log;
    ChannelPtr firstTagsifter = tagsifter.Create();
    EXPECT_EQ(LastInstanceNumber(log), 1);
    ChannelPtr secondTagsifter = tagsifter.Create();
    EXPECT_EQ(LastInstanceNumber(log), 2);
    ChannelPtr firstWirecatch = wirecatch.Create();
    EXPECT_EQ(LastInstanceNumber(log), 1);
    ChannelPtr firstSheafsifter = sheafsifter.Create();
    EXPECT_EQ(LastInstanceNumber(log), 1);
    ChannelPtr thirdTagsifter = tagsifter.Create();
    EXPECT_EQ(LastInstanceNumber(log), 3);
    ChannelPtr secondSheafsifter = sheafsifter.Create();
    EXPECT_EQ(LastInstanceNumber(log), 2);
}

}  // namespace
}  // namespace vantrel::test
