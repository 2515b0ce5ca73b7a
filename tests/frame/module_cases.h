// The three plug-in modules, for tests that hold for each of them.
#pragma once

#include "class_ids.h"
#include "host_channel.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vantrel::test {

struct ModuleCase {
    const char* name;  // module, class, channel name and type descriptor name
    TarvGuid classId;
    bool logsDestruction;
};

inline const ModuleCase kModuleCases[] = {
    {"Wirecatch", kWirecatchClassId, true},
    {"Tagsifter", kTagsifterClassId, false},
    {"Sheafsifter", kSheafsifterClassId, false},
};

inline void PrintTo(const ModuleCase& moduleCase, std::ostream* out) { *out << moduleCase.name; }

inline std::string ModuleCaseName(const ::testing::TestParamInfo<ModuleCase>& info)
{
    return info.param.name;
}

}  // namespace vantrel::test
