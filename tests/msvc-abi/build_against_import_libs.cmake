# cmake -DSOURCE=<root> -DBINARY=<folder> -DTOOLCHAIN=<file> -DLIBS=<import library> -DTOOL=<llvm-readobj>
#       -P build_against_import_libs.cmake
# Builds the plug-ins of this build against the import library given, as a
# user with the host's SDK does (VANTREL_HOST_IMPORT_LIBS), and fails unless
# the three DLLs come out importing the DLL that library names, and no small
# host of ours is built beside them.
file(REMOVE_RECURSE ${BINARY})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G Ninja -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
                        -DCMAKE_BUILD_TYPE=Release -DVANTREL_MSVC_ABI=ON -DVANTREL_HOST_IMPORT_LIBS=${LIBS}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring against ${LIBS} failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building against ${LIBS} failed: ${result}\n${output}")
endif()
if(EXISTS ${BINARY}/bin/Vantrel.dll)
  message(FATAL_ERROR "the small host was built although the host's libraries were given")
endif()
foreach(plugin Wirecatch Tagsifter Sheafsifter)
  execute_process(COMMAND ${TOOL} --coff-imports ${BINARY}/bin/plugins/${plugin}.dll OUTPUT_VARIABLE imports
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT imports MATCHES "Name: Vantrel.dll")
    message(FATAL_ERROR "${plugin}.dll does not import the DLL of ${LIBS}")
  endif()
endforeach()
file(REMOVE_RECURSE ${BINARY})
message(STATUS "the plug-ins build against ${LIBS}")
