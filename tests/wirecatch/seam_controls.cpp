/*
 * Opens the Wirecatch module, looks up the control functions it exports and forwards the tests'
 * calls to them. A failed load or lookup is reported as a test failure, not thrown.
 */
#include "seam_controls.h"

#include "wirecatch_rig.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel::test {
namespace {

template <typename F>
void Resolve(const vantrel::Module& module, const char* name, F& function)
{
    function = reinterpret_cast<F>(module.Symbol(name));
    if (!function) ADD_FAILURE() << module.Path() << " does not export " << name;
}

}  // namespace

// Resets at the end, so that counts and planned failures from an earlier test do not carry over.
SeamControls::SeamControls()
{
    std::string error;
    module = vantrel::Module::Open(ModulePath(ExeDir(), "Wirecatch"), &error);
    if (!module) {
        ADD_FAILURE() << error;
        return;
    }
    Resolve(*module, "WirecatchSeamFailNext", failNext);
    Resolve(*module, "WirecatchSeamCalls", calls);
    Resolve(*module, "WirecatchSeamSleptMs", sleptMs);
    Resolve(*module, "WirecatchSeamReset", reset);
    Reset();
}

void SeamControls::FailNext(Call call, int code)
{
    ASSERT_TRUE(failNext);
    ASSERT_EQ(failNext(static_cast<int>(call), code), 1);
}

// Gives -1 without the export, which no real count can equal.
int SeamControls::Calls(Call call) const { return calls ? calls(static_cast<int>(call)) : -1; }

int SeamControls::SleptMs() const { return sleptMs ? sleptMs() : -1; }

void SeamControls::Reset() const
{
    if (reset) reset();
}

}  // namespace vantrel::test
