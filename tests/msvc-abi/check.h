// The few checks of the Microsoft-ABI tests, which have no C++ standard
// library and so no GoogleTest: each failed check prints where and what, and
// the case's exit code counts them.
#pragma once

#include <stdio.h>
#include <string.h>

namespace vantrel::abitest {

extern int failures;

// Prints one failure: file, line and the message formed by printf.
#define ABI_FAIL(...)                                  \
    do {                                               \
        ++::vantrel::abitest::failures;                \
        printf("%s:%d: FAILED: ", __FILE__, __LINE__); \
        printf(__VA_ARGS__);                           \
        printf("\n");                                  \
    } while (0)

#define ABI_CHECK(condition, ...)                \
    do {                                         \
        if (!(condition)) ABI_FAIL(__VA_ARGS__); \
    } while (0)

inline bool SameText(const char* a, const char* b) { return a && b && strcmp(a, b) == 0; }

}  // namespace vantrel::abitest
