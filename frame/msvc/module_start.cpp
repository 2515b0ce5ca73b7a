// The start of a module of the Microsoft-ABI build, which links no C++
// runtime's start-up code: the module's own entry runs the constructors of
// its static objects (the type descriptor's, the host's channel records'),
// which the compiler lists between the sections .CRT$XCA and .CRT$XCZ.
#include <stdlib.h>

extern "C" {

// Referenced by every object that uses floating point; its value is unused.
int _fltused = 0;

typedef void(__cdecl* StaticInitializer)(void);

#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
__declspec(allocate(".CRT$XCA")) const StaticInitializer vantrelFirstInitializer = nullptr;
__declspec(allocate(".CRT$XCZ")) const StaticInitializer vantrelLastInitializer = nullptr;

}  // extern "C"

namespace {

void RunStaticInitializers()
{
    // The linker places the sections in name order; what lies between the
    // two markers is the compiler's list, with zeros where it pads.
    const StaticInitializer* volatile first = &vantrelFirstInitializer;
    const StaticInitializer* volatile last = &vantrelLastInitializer;
    for (const StaticInitializer* p = first + 1; p < last; ++p)
        if (*p) (*p)();
}

}  // namespace

#if defined(VANTREL_PROGRAM_START)
extern "C" int __cdecl __getmainargs(int* argc, char*** argv, char*** env, int expandWildcards,
                                     void* startInfo);
int main(int argc, char** argv);

// A program's entry: initializers, then main; exit() flushes the C runtime's streams.
extern "C" void __cdecl VantrelProgramStart()
{
    RunStaticInitializers();
    int argc = 0;
    char** argv = nullptr;
    char** env = nullptr;
    int startInfo = 0;
    __getmainargs(&argc, &argv, &env, 0, &startInfo);
    exit(main(argc, argv));
}
#else
// A library's entry: initializers when the library is attached to the process.
extern "C" int __stdcall VantrelLibraryStart(void*, unsigned long reason, void*)
{
    const unsigned long processAttach = 1;
    if (reason == processAttach) RunStaticInitializers();
    return 1;
}
#endif
