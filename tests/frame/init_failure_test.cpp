// InitDLL when memory runs out. This program replaces the process's C
// allocator, so that a test can make the next allocation fail; a plug-in's
// operator new takes its storage from malloc, which binds to this one.
#include "fresh_module.h"
#include "module_cases.h"

#include <gtest/gtest.h>

#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t);

namespace {
bool failNext = false;
}  // namespace

extern "C" void* malloc(std::size_t size)
{
    if (failNext) {
        failNext = false;
        return nullptr;
    }
    return __libc_malloc(size);
}

namespace vantrel::test {
namespace {

class FrameInitFailure : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(FrameInitFailure, GivesNullRunsNoConstructorAndTakesNoNumber)
{
    FreshModule module(GetParam().name);
    ASSERT_TRUE(module.Get());
    LogCapture log;

    std::string error;
    failNext = true;
    ChannelPtr none = Module::Create(module.Get(), &error);
    const bool allocationWasTried = !failNext;
    failNext = false;
    ASSERT_TRUE(allocationWasTried) << "InitDLL allocated nothing through malloc";
    EXPECT_FALSE(none);
    EXPECT_TRUE(log.lines.empty()) << log.Texts().front();

    ChannelPtr first = module.Create();
    ASSERT_TRUE(first);
    EXPECT_EQ(LastInstanceNumber(log), 1);
}

INSTANTIATE_TEST_SUITE_P(Modules, FrameInitFailure, ::testing::ValuesIn(kModuleCases), ModuleCaseName);

}  // namespace
}  // namespace vantrel::test
