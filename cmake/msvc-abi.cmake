# Helpers of the Microsoft-ABI build (toolchain msvc-abi-i686.cmake): the
# plug-ins as the host loads them, its small host, and its tests under Wine.
# No C++ runtime: every module links the C runtime MSVCR80.DLL and Windows'
# own DLLs through mingw-w64's import libraries, and starts itself
# (frame/msvc/module_start.cpp).

# Tests run under 32-bit Wine in a prefix of this build's own. Set before any
# target exists: each target copies the emulator when it is created.
find_program(VANTREL_WINE NAMES wine wine-stable PATHS /usr/lib/wine REQUIRED)
set(VANTREL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${VANTREL_WINEPREFIX} WINEARCH=win32 WINEDEBUG=-all
                                  ${VANTREL_WINE})

# Import libraries by file: lld-link takes mingw-w64's archives as they are.
foreach(dll msvcr80 kernel32 ws2_32 iphlpapi)
  string(TOUPPER ${dll} upper)
  set(VANTREL_IMPORT_${upper} ${VANTREL_MINGW_LIB}/lib${dll}.a)
  if(NOT EXISTS ${VANTREL_IMPORT_${upper}})
    message(FATAL_ERROR "${VANTREL_IMPORT_${upper}} not found: install mingw-w64-i686-dev")
  endif()
endforeach()

# The host's libraries the plug-ins link: the host's own import libraries
# when given (its SDK's .lib files, full paths, ;-separated), else the small
# host of this build.
set(VANTREL_HOST_IMPORT_LIBS "" CACHE STRING
    "The host application's own import libraries for the plug-ins; empty: this build's small host")

include(${CMAKE_CURRENT_LIST_DIR}/include_folders.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/build_date.cmake)

# vantrel_msvc_module(target PROGRAM|LIBRARY): the start-up and C runtime of
# one module of this build.
function(vantrel_msvc_module target kind)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/frame/msvc/module_start.cpp)
  target_link_libraries(${target} PRIVATE ${VANTREL_IMPORT_MSVCR80} ${VANTREL_IMPORT_KERNEL32})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/frame)
  # No manifest: Wine, and the host, load the C runtime by name.
  target_link_options(${target} PRIVATE -Wl,/manifest:no)
  if(kind STREQUAL "PROGRAM")
    target_compile_definitions(${target} PRIVATE VANTREL_PROGRAM_START)
    target_link_options(${target} PRIVATE -Wl,/entry:VantrelProgramStart -Wl,/subsystem:console)
  else()
    target_link_options(${target} PRIVATE -Wl,/entry:VantrelLibraryStart)
  endif()
endfunction()

# vantrel_add_plugin(Name SOURCES...): one plug-in DLL named after its module,
# in bin/plugins/, linked against the host's libraries.
function(vantrel_add_plugin name)
  add_library(${name} SHARED ${ARGN} ${CMAKE_SOURCE_DIR}/frame/channel_frame.cpp
                                     ${CMAKE_SOURCE_DIR}/frame/module_entry.cpp)
  vantrel_msvc_module(${name} LIBRARY)
  if(VANTREL_HOST_IMPORT_LIBS)
    target_link_libraries(${name} PRIVATE ${VANTREL_HOST_IMPORT_LIBS})
  else()
    target_link_libraries(${name} PRIVATE Vantrel)
  endif()
  target_link_libraries(${name} PRIVATE vantrel_contracts)
  target_compile_definitions(${name} PRIVATE VANTREL_BUILD_DATE="${VANTREL_BUILD_DATE}"
                                             VANTREL_BUILDING_PLUGIN)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${VANTREL_PLUGIN_DIR}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
endfunction()
