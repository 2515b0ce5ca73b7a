// UDP ports for tests. Each build has its own range (VANTREL_PORT_BASE) and
// each suite its own offsets within it, since ctest runs cases in parallel:
//   platform 0-99, host 100-199, wirecatch 200-499, tagsifter 500-599,
//   sheafsifter 600-699, app 700-999.
// Cases that need the default port 5000 take the ctest resource lock "port5000".
#pragma once

#ifndef VANTREL_PORT_BASE
#error "VANTREL_PORT_BASE must be defined by the build"
#endif

namespace vantrel::test {

constexpr int TestPort(int offset) { return VANTREL_PORT_BASE + offset; }

}  // namespace vantrel::test
