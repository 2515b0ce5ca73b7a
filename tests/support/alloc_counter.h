// Counts every allocation of the process: operator new in all its forms and
// malloc, calloc and realloc. Linked only into the native GCC build's tests
// (AddressSanitizer brings its own operator new, and Windows DLLs cannot see a
// replaced one).
#pragma once

#include <cstddef>

namespace vantrel::test {

// Allocations made so far by any module of the process.
std::size_t AllocationCount();

}  // namespace vantrel::test
