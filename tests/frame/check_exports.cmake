# cmake -DTOOL=<objdump or nm> -DFORMAT=objdump|nm -DFILE=<module>
#       -DNAMES=<a,b> -DHIDDEN=<c,d> -P check_exports.cmake
# Fails unless every name in NAMES is exported under exactly that name, and no
# name in HIDDEN appears among the exports at all.
if(FORMAT STREQUAL "objdump")
  set(args -p)            # the PE export table: "[   3] InitDLL"
  set(prefix "\\] +")
else()
  set(args -D --defined-only)  # the dynamic symbols: "00000000000012a0 T InitDLL"
  set(prefix " T ")
endif()
execute_process(COMMAND ${TOOL} ${args} ${FILE} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} ${args} ${FILE} failed: ${result}")
endif()
string(REPLACE "," ";" names "${NAMES}")
string(REPLACE "," ";" hidden "${HIDDEN}")
foreach(name IN LISTS names)
  if(NOT dump MATCHES "${prefix}${name}\r?\n")
    message(FATAL_ERROR "${FILE} does not export ${name} under its plain name")
  endif()
endforeach()
foreach(name IN LISTS hidden)
  if(dump MATCHES "${name}")
    message(FATAL_ERROR "${FILE} exports ${name}, which must stay in its module")
  endif()
endforeach()
message(STATUS "${FILE}: exports ${NAMES}; keeps ${HIDDEN} to itself")
