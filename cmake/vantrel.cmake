# Shared helpers: third-party libraries per platform, the plug-in and test targets.

if(WIN32)
  # Tests run under 32-bit Wine in a prefix of this build's own. Set before
  # any target exists: each target copies the emulator when it is created.
  find_program(VANTREL_WINE NAMES wine wine-stable PATHS /usr/lib/wine REQUIRED)
  set(VANTREL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${VANTREL_WINEPREFIX} WINEARCH=win32 WINEDEBUG=-all
          WINEPATH=${VANTREL_PLUGIN_DIR} ${VANTREL_WINE})

  # Wine does not find the compiler's runtime DLLs by itself: copy them beside the binaries.
  foreach(dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(COPY ${dll_path} DESTINATION ${CMAKE_BINARY_DIR}/bin)
  endforeach()

  # Debian's header-only libraries, without the rest of /usr/include (whose
  # glibc headers would shadow mingw's).
  set(VANTREL_THIRD_PARTY_INCLUDE ${CMAKE_BINARY_DIR}/third-party-include)
  file(COPY /usr/include/nlohmann /usr/include/CLI DESTINATION ${VANTREL_THIRD_PARTY_INCLUDE})
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${VANTREL_THIRD_PARTY_INCLUDE})
  add_library(CLI11::CLI11 ALIAS nlohmann_json::nlohmann_json)

  # GoogleTest from its source: Debian's libgtest-dev is native only.
  if(VANTREL_TESTS)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    if(NOT TARGET GTest::gtest)  # GoogleTest 1.11 and later name them itself
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  endif()
else()
  find_package(nlohmann_json 3 REQUIRED)
  find_package(CLI11 REQUIRED)
  if(VANTREL_TESTS)
    find_package(GTest REQUIRED)
  endif()
endif()
include(GoogleTest)

include(${CMAKE_CURRENT_LIST_DIR}/include_folders.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/build_date.cmake)

# vantrel_add_plugin(Name SOURCES...): one shared library named after its module.
# Its include folders are frame/ and contracts/: its own folder's headers it
# finds beside its sources, and nothing of host/ or of another plug-in.
function(vantrel_add_plugin name)
  add_library(${name} SHARED ${ARGN}
              ${CMAKE_SOURCE_DIR}/frame/channel_frame.cpp
              ${CMAKE_SOURCE_DIR}/frame/module_entry.cpp)
  target_link_libraries(${name} PRIVATE Vantrel vantrel_contracts)
  target_compile_definitions(${name} PRIVATE VANTREL_BUILD_DATE="${VANTREL_BUILD_DATE}"
                                             VANTREL_BUILDING_PLUGIN)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${VANTREL_PLUGIN_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${VANTREL_PLUGIN_DIR}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  if(NOT WIN32)
    # A plug-in linked into a test must not lend its entry points to another
    # module loaded later; it finds the host library one folder up.
    target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
    # A decoder calls the host for every argument: through the GOT, without
    # the jump of a PLT stub in between (16 floats about a sixth faster).
    target_compile_options(${name} PRIVATE -fno-plt)
    set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN/..")
  endif()
endfunction()

# vantrel_add_test(Name SOURCES a.cpp... [LIBS ...] [LOCKS ...]): a GoogleTest
# executable whose cases ctest discovers when it starts.
function(vantrel_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LOCKS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vantrel_test_support GTest::gtest_main ${T_LIBS})
  set(props TIMEOUT 120)
  if(T_LOCKS)
    list(APPEND props RESOURCE_LOCK "${T_LOCKS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props})
endfunction()
