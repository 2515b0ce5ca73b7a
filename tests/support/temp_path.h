// Files and folders of a test in the system's temporary folder, named after
// the test's process, so that parallel cases and builds keep apart.
#pragma once

#include <string>

namespace vantrel::test {

// <temp>/vantrel-<process id>-<name>; nothing is made there.
std::string TempPath(const std::string& name);

}  // namespace vantrel::test
