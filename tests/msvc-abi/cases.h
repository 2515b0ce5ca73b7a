// The cases of the Microsoft-ABI test program, each run as a ctest test of
// its own: `abi_test <case> <module> <plug-in folder>`. Each returns 0 unless
// it could not start; failed checks count on their own (check.h).
#pragma once

namespace vantrel::abitest {

int TableCase(const char* dir, const char* module);
int MainPathCase(const char* dir, const char* module);

}  // namespace vantrel::abitest
