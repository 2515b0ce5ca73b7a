/*
 * Puts a counting step in front of glibc's allocator: each call to malloc, calloc or realloc adds
 * one to a shared atomic counter, then passes to the matching __libc_ function. AllocationCount
 * reads that counter, and a test compares two readings. The blocks still come from glibc's heap,
 * so its ordinary free releases them.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);

namespace {
// Initialised at compile time, so it can count allocations made before any constructor runs.
std::atomic<std::size_t> allocations{0};
}

namespace vantrel::test {
std::size_t AllocationCount() { return allocations.load(); }
}  // namespace vantrel::test

// The C allocator, interposed for the whole process (plug-ins included).
extern "C" void* malloc(std::size_t size)
{
    ++allocations;
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size)
{
    ++allocations;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size)
{
    // One per call, even when the block is resized in place.
    ++allocations;
    return __libc_realloc(p, size);
}

// operator new in every form goes through malloc above.
void* operator new(std::size_t size)
{
    // malloc(0) may return null, but operator new may not, so zero becomes one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
