# vantrel_add_fuzzer(Name SOURCES a.cpp... CORPUS dir [LIBS ...] [RUNS n] [OPTIONS ...])
#
# A libFuzzer executable linked to the host library, and two ctest tests:
#   Name.replay  runs every input of the seed corpus once;
#   Name.fuzz    fuzzes from a scratch copy of the corpus with the fixed seed 1,
#                RUNS inputs (default 1000000, some 20 s for a message decoder on
#                a current machine) and a 1 s limit per input, so that a hang is
#                a finding too.
# Both fail on a finding and print its bytes in hex (fuzz/run_fuzzer.sh).
# OPTIONS are further libFuzzer flags for both, such as -max_len=1536.
# Plug-ins are loaded at run time: name them with add_dependencies.
# fuzz/campaign.sh runs longer campaigns over every target made here.

set(VANTREL_FUZZ_RUNNER ${CMAKE_CURRENT_LIST_DIR}/run_fuzzer.sh)

function(vantrel_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS;RUNS" "SOURCES;LIBS;OPTIONS" ${ARGN})
  if(NOT F_CORPUS)
    message(FATAL_ERROR "vantrel_add_fuzzer(${name}): CORPUS is required")
  endif()
  if(NOT F_RUNS)
    set(F_RUNS 1000000)
  endif()
  get_filename_component(corpus ${F_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})

  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE vantrel_host vantrel_contracts ${F_LIBS})

  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-work)
  add_test(NAME ${name}.replay
           COMMAND sh ${VANTREL_FUZZ_RUNNER} $<TARGET_FILE:${name}> ${corpus} ${work}/replay
                   -runs=0 ${F_OPTIONS})
  add_test(NAME ${name}.fuzz
           COMMAND sh ${VANTREL_FUZZ_RUNNER} $<TARGET_FILE:${name}> ${corpus} ${work}/fuzz
                   -seed=1 -runs=${F_RUNS} -timeout=1 ${F_OPTIONS})
  set_tests_properties(${name}.replay ${name}.fuzz PROPERTIES LABELS fuzz TIMEOUT 600)

  # One line per target for campaign.sh: the executable, the seed corpus, the options.
  string(REPLACE ";" " " options "${F_OPTIONS}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets/${name}.target
       CONTENT "$<TARGET_FILE:${name}>\n${corpus}\n${options}\n")
endfunction()
