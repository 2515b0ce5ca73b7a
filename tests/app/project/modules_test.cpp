// `vantrel modules`: the three plug-in libraries found, read and described.
#include "module_listing.h"

#include "log_capture.h"
#include "module_loader.h"
#include "temp_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vantrel::app {
namespace {

// What one plug-in must report about itself. `labels` is ordered by slot index, so a slot's own
// index picks its label, and `lists` names the slots that take several channels, such as 2 and 3
// of the Tagsifter.
struct Expected {
    const char* file;
    const char* name;
    const char* typeId;
    std::vector<std::string> labels;
    std::vector<int> lists;  // the indexes of the list slots
};

#if defined(_WIN32)
// Adjacent string literals are joined by the compiler, so LIBRARY("Notes") becomes "Notes.dll"
// here. The argument must therefore be a literal, not a variable.
#define LIBRARY(name) name ".dll"
#else
#define LIBRARY(name) name ".so"
#endif

TEST(Modules, TheThreePlugInsWithTheirTypesAndSlots)
{
    test::LogCapture log;
    std::vector<ModuleInfo> modules;
    std::vector<UnloadableFile> unloadable;
    std::string error;
    ASSERT_TRUE(FindModules(DefaultPluginDir(), modules, unloadable, &error)) << error;
    EXPECT_TRUE(unloadable.empty());
    // Compared by position, so FindModules has to return the libraries in this order, which is
    // that of their file names. Labels are compared letter for letter: spellings such as "budle"
    // and "bufffer" are part of what the plug-ins must report.
    const Expected expected[] = {
        {LIBRARY("Sheafsifter"),
         "Sheafsifter",
         "{8E41D2A7-3B05-4C6E-B17F-209D64A80103}",
         {"IN OSC package (Buffer)", "OUT budle time stamp(Value)", "OUT OSC Message Buffer",
          "OUT Tagsifter (Value)", "OUT Processing tree (Any)"},
         {}},
        {LIBRARY("Tagsifter"),
         "Tagsifter",
         "{8E41D2A7-3B05-4C6E-B17F-209D64A80102}",
         {"IN OSC Message (Buffer)", "OUT OSC Address Pattern (Text)", "OUT OSC Argument (Text)",
          "OUT OSC Argument (Value)", "OUT OSC Type Tag (optional, Value)"},
         {2, 3}},
        {LIBRARY("Wirecatch"),
         "Wirecatch",
         "{8E41D2A7-3B05-4C6E-B17F-209D64A80101}",
         {"IN local IP address", "IN local port", "IN interpretation decodeMode (value)", "OUT data (text)",
          "OUT data (value)", "OUT data (vector)", "OUT data (matrix)", "OUT bufffer",
          "OUT sender IP address (text)", "OUT sender port (value)"},
         {}},
    };
    // Fatal, because the loop indexes `expected` with the positions of `modules`.
    ASSERT_EQ(modules.size(), std::size(expected));
    for (std::size_t m = 0; m < modules.size(); ++m) {
        const ModuleInfo& module = modules[m];
        SCOPED_TRACE(module.file);
        EXPECT_EQ(module.file, expected[m].file);
        EXPECT_STREQ(module.type.name, expected[m].name);
        EXPECT_EQ(GuidText(module.type.typeId), expected[m].typeId);
        EXPECT_EQ(GuidText(module.type.baseTypeId), GuidText(kValueTypeId));  // float channels
        EXPECT_EQ(module.slots.size(), expected[m].labels.size());
        // The count was already reported as a failure above. Skipping the slots keeps the label
        // lookup within bounds and still lets the other plug-ins be checked.
        if (module.slots.size() != expected[m].labels.size()) continue;
        for (const SlotInfo& slot : module.slots) {
            EXPECT_EQ(slot.label, expected[m].labels[static_cast<std::size_t>(slot.index)]);
            bool list = std::find(expected[m].lists.begin(), expected[m].lists.end(), slot.index) !=
                        expected[m].lists.end();
            EXPECT_EQ(slot.list, list) << slot.label;
        }
    }
    // Types as declared, the wildcard marked; the instances made to read them are gone.
    const std::vector<SlotInfo>& bundle = modules[0].slots;
    // The indexes 0, 1 and 2 below are Sheafsifter, Tagsifter and Wirecatch, as the loop has just
    // established.
    EXPECT_EQ(bundle[0].typeName, "Buffer");
    EXPECT_FALSE(bundle[0].anyType);
    EXPECT_TRUE(bundle[4].anyType);
    EXPECT_EQ(modules[2].slots[5].typeName, "Value Vector");
    EXPECT_EQ(modules[1].slots[0].creationMode, 2);
    auto texts = log.Texts();
    // Exactly one: none would mean that the instance made for reading the slots was left alive,
    // two that a second one had been made.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "message Wirecatch: destructor call ..."), 1);
}

TEST(Modules, LibrariesThatAreNoModuleAreNamedWithTheirReason)
{
    test::LogCapture log;
    std::vector<ModuleInfo> modules;
    std::vector<UnloadableFile> unloadable;
    std::string error;
    // True although three of the libraries are unusable: the result tells whether the folder could
    // be read, and bad libraries are reported through `unloadable`.
    ASSERT_TRUE(FindModules(HOST_TEST_MODULES, modules, unloadable, &error)) << error;
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0].file, LIBRARY("HostTestNode"));
    // Again in the order of the file names. The second text is only searched for within the
    // reason, which may say more around it.
    const std::pair<const char*, const char*> expected[] = {
        {LIBRARY("HostTestNullInit"), "InitDLL made no instance"},
        {LIBRARY("HostTestOnlyGetType"), "does not export InitDLL"},
        {LIBRARY("HostTestOnlyInitDLL"), "does not export GetType"},
    };
    ASSERT_EQ(unloadable.size(), std::size(expected));
    for (std::size_t i = 0; i < unloadable.size(); ++i) {
        EXPECT_EQ(unloadable[i].file, expected[i].first);
        EXPECT_NE(unloadable[i].reason.find(expected[i].second), std::string::npos) << unloadable[i].reason;
    }
}

TEST(Modules, FilesOfOtherKindsArePassedOverAndOtherLibrariesNamed)
{
    test::LogCapture log;
    const std::filesystem::path dir = test::TempPath("modules");
    std::filesystem::create_directories(dir);
    // The name has a library's extension but the content is text, so loading is tried and fails.
    // The temporary stream closes at the end of the statement, which puts the content on disk
    // before the folder is read.
    std::ofstream(dir / LIBRARY("Notes")) << "not a library\n";
    // A plug-in's name with another extension: it must appear in neither list, since the extension
    // decides what is looked at.
    std::ofstream(dir / "Wirecatch.txt") << "wrong kind\n";
    std::vector<ModuleInfo> modules;
    std::vector<UnloadableFile> unloadable;
    std::string error;
    // A folder without a single usable module still counts as read.
    EXPECT_TRUE(FindModules(dir.string(), modules, unloadable, &error)) << error;
    EXPECT_TRUE(modules.empty());
    ASSERT_EQ(unloadable.size(), 1u);
    EXPECT_EQ(unloadable[0].file, LIBRARY("Notes"));
    EXPECT_NE(unloadable[0].reason.find("cannot load"), std::string::npos) << unloadable[0].reason;
    std::filesystem::remove_all(dir);

    // Only a folder that cannot be read makes the call fail, here one that does not exist.
    EXPECT_FALSE(FindModules((dir / "missing").string(), modules, unloadable, &error));
    EXPECT_NE(error.find("cannot read the folder"), std::string::npos) << error;
}

TEST(Modules, ListingShowsDescriptorAndSlotsAsText)
{
    test::LogCapture log;
    std::vector<ModuleInfo> modules;
    std::vector<UnloadableFile> unloadable;
    std::string error;
    ASSERT_TRUE(FindModules(DefaultPluginDir(), modules, unloadable, &error)) << error;
    // PrintModules writes to a C stream, so an anonymous temporary file takes the output. It
    // vanishes when it is closed.
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    PrintModules(out, {modules[0]});
    // Moves back to the start; a C stream also needs a repositioning between writing and reading.
    std::rewind(out);
    std::string text;
    // `c` is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    std::fclose(out);
    // The whole text is fixed, spacing included. The baseTypeId is the same GUID that the first
    // test compares as kValueTypeId, and slot 4 shows how a wildcard type is marked.
    EXPECT_EQ(text, LIBRARY("Sheafsifter") "\n"
                    "  name        Sheafsifter\n"
                    "  typeId      {8E41D2A7-3B05-4C6E-B17F-209D64A80103}\n"
                    "  baseTypeId  {5A3C9E10-7D21-4B8F-9A01-3E6C52D41002}\n"
                    "  typeWordA   0x00000001\n"
                    "  typeWordB   0x00000000\n"
                    "  slot 0  \"IN OSC package (Buffer)\"  Buffer  single  creationMode 1\n"
                    "  slot 1  \"OUT budle time stamp(Value)\"  Value  single  creationMode 0\n"
                    "  slot 2  \"OUT OSC Message Buffer\"  Buffer  single  creationMode 1\n"
                    "  slot 3  \"OUT Tagsifter (Value)\"  Value  single  creationMode 2\n"
                    "  slot 4  \"OUT Processing tree (Any)\"  ZANDO (any type)  single  creationMode 0\n");
}

}  // namespace
}  // namespace vantrel::app
