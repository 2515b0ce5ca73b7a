// The module loader, with libraries of the tests' own: one that works, one
// missing, two that lack an entry point and one whose InitDLL makes nothing.
#include "links.h"
#include "module_loader.h"
#include "tree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantrel::Module;

// The expected errors below are built from this same path, so the tests need not know how a
// platform names its libraries.
std::string ModuleFile(const char* name) { return vantrel::ModulePath(HOST_TEST_MODULES, name); }

TEST(ModuleLoader, MakesInstancesWithTheTypeFromGetType)
{
    std::string error;
    auto module = Module::Open(ModuleFile("HostTestNode"), &error);
    ASSERT_NE(module, nullptr) << error;
    vantrel::ChannelPtr channel = Module::Create(module, &error);
    ASSERT_NE(channel, nullptr) << error;

    // The name and base type come from the library, while the slots were declared by the
    // constructor of its channel, so both entry points are seen to have done their work.
    EXPECT_STREQ(channel->GetChannelType()->name, "HostTestNode");
    EXPECT_EQ(channel->GetChannelType()->baseTypeId, kValueTypeId);
    EXPECT_EQ(vantrel::SlotCount(*channel), 4);
    EXPECT_STREQ(channel->GetChannelName(), "HostTestNode");

    // The instance keeps its module loaded: its code still runs.
    module.reset();
    // GetFloat runs code inside the library. Had dropping the last handle here unloaded it, the
    // call would jump into memory no longer mapped.
    EXPECT_EQ(static_cast<Quen_FloatChannel&>(*channel).GetFloat(), 1.0f);
}

TEST(ModuleLoader, MissingLibraryNamesTheFile)
{
    std::string path = ModuleFile("HostTestAbsent");
    std::string error;
    EXPECT_EQ(Module::Open(path, &error), nullptr);
    // Only the path is looked for, so the rest of the message is left open.
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(ModuleLoader, MissingEntryPointNamesFileAndSymbol)
{
    struct Case {
        const char* library;
        const char* missing;
    };
    // Each library has one entry point and lacks the other. Open itself must refuse it, so that no
    // module without both can reach Create.
    const Case cases[] = {{"HostTestOnlyInitDLL", "GetType"}, {"HostTestOnlyGetType", "InitDLL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        std::string path = ModuleFile(c.library);
        std::string error;
        EXPECT_EQ(Module::Open(path, &error), nullptr);
        EXPECT_EQ(error, path + " does not export " + c.missing);
    }
}

TEST(ModuleLoader, InitDLLGivingNullIsAnError)
{
    std::string path = ModuleFile("HostTestNullInit");
    std::string error;
    // Open succeeds because both entry points are exported. The null instance is found only when
    // Create calls InitDLL.
    auto module = Module::Open(path, &error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(Module::Create(module, &error), nullptr);
    EXPECT_EQ(error, path + ": InitDLL made no instance");

    // The same failure through a Tree must give the same message and leave no node behind under
    // the id asked for.
    vantrel::Tree tree(HOST_TEST_MODULES);
    error.clear();
    EXPECT_EQ(tree.Make("empty", "HostTestNullInit", &error), nullptr);
    EXPECT_EQ(error, path + ": InitDLL made no instance");
    EXPECT_TRUE(tree.Nodes().empty());
}

}  // namespace
