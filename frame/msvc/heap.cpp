// operator new and delete of a module of the Microsoft-ABI build, on the C
// runtime's malloc and free (MSVCR80.DLL's, shared by every module of the
// build). The plug-ins do not need these: their classes bring their own.
#include <stddef.h>
#include <stdlib.h>

void* operator new(size_t size) { return malloc(size ? size : 1); }
void* operator new[](size_t size) { return malloc(size ? size : 1); }
void operator delete(void* storage) noexcept { free(storage); }
void operator delete[](void* storage) noexcept { free(storage); }
void operator delete(void* storage, size_t) noexcept { free(storage); }
void operator delete[](void* storage, size_t) noexcept { free(storage); }
