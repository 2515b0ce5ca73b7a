# 32-bit Windows with Microsoft's C++ ABI: clang in MSVC mode, lld-link, the C
# runtime headers of Wine (msvcrt, then windows for sal.h) and the import
# libraries of mingw-w64. No C++ standard library exists for this target
# here: what is built with it uses C headers and the C runtime alone.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER clang-16)
set(CMAKE_CXX_COMPILER clang++-16)
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_LINKER lld-link-16)
set(CMAKE_RC_COMPILER llvm-rc-16)
set(CMAKE_MT "")

# Compiler checks compile without linking: a test program would need the C
# runtime's start-up, which this build brings itself (msvc_runtime.cpp).
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The C runtime of 2005, MSVCR80.DLL, whose header forms Wine gives when told
# the runtime's version (no inline stdio of the later universal runtime).
set(VANTREL_WINE_INCLUDE /usr/include/wine/wine)
set(VANTREL_MINGW_LIB /usr/i686-w64-mingw32/lib)
# Wine's headers define eight interlocked operations inline under names clang
# keeps as built-ins on i386; under other names they compile.
set(vantrel_interlocked "")
foreach(op And64 CompareExchangePointer Decrement64 ExchangeAdd64 ExchangePointer Increment64 Or64 Xor64)
  string(APPEND vantrel_interlocked " -D_Interlocked${op}=wine_Interlocked${op}")
endforeach()
set(vantrel_flags "-fms-extensions -fno-rtti -fno-exceptions -fno-threadsafe-statics -D_MSVCR_VER=80\
 -isystem ${VANTREL_WINE_INCLUDE}/msvcrt -isystem ${VANTREL_WINE_INCLUDE}/windows${vantrel_interlocked}")
set(CMAKE_C_FLAGS_INIT "${vantrel_flags}")
set(CMAKE_CXX_FLAGS_INIT "${vantrel_flags}")
# No default libraries: each module names its imports (mingw-w64's import
# libraries, which lld-link takes only without safe exception handler tables).
set(vantrel_link "-fuse-ld=lld-link -nostdlib -Wl,/nodefaultlib -Wl,/safeseh:no")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${vantrel_link}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${vantrel_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${vantrel_link}")

set(CMAKE_FIND_ROOT_PATH ${VANTREL_MINGW_LIB})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# None of the libraries CMake names by default for Windows programs.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
