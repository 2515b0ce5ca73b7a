// InitDLL when memory runs out. This program replaces the process's
// operator new, plain and nothrow, so that a test can make the next
// allocation fail; a plug-in's new (std::nothrow) binds to this replacement.
#include "fresh_module.h"
#include "module_cases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
bool failNext = false;

void* Allocate(std::size_t size) noexcept
{
    if (failNext) {
        failNext = false;
        return nullptr;
    }
    return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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
    ASSERT_TRUE(allocationWasTried) << "InitDLL allocated nothing through operator new";
    EXPECT_FALSE(none);
    EXPECT_TRUE(log.lines.empty()) << log.Texts().front();

    ChannelPtr first = module.Create();
    ASSERT_TRUE(first);
    EXPECT_EQ(LastInstanceNumber(log), 1);
}

INSTANTIATE_TEST_SUITE_P(Modules, FrameInitFailure, ::testing::ValuesIn(kModuleCases), ModuleCaseName);

}  // namespace
}  // namespace vantrel::test
