# The ctest entries of the test programs: a program as one entry
# (tovimar_program_entry), or one entry per test suite (tovimar_suite_entries),
# each with its limit (TOVIMAR_TEST_LIMIT seconds, or the one TOVIMAR_TEST_LIMITS
# states for it as "ENTRY=SECONDS"). An entry with a limit of its own starts
# first, so that a long one does not end a run alone.
#
# A full run (ctest started with TOVIMAR_FULL_RUN=1, as `make test-full` starts it)
# gives each suite entry the full run's limit (TOVIMAR_FULL_RUN_LIMIT seconds), as
# the generated tests then run every case.
#
# A program's suites are found when ctest starts: the program lists its tests
# (--gtest_list_tests) once after each build of it, so a new test or test file
# needs no line here. Each suite runs in a process of its own, named
# FOLDER.SUITE (`test_FOLDER --gtest_filter=SUITE.*`); every entry is labelled
# with its folder (`ctest -L '^host$'` runs the host's).
#
# This file is read twice: by tests/CMakeLists.txt, for the functions below, and
# by ctest, through the file tovimar_suite_entries writes, to list and add the
# entries.

if(NOT DEFINED TOVIMAR_SUITES_PROGRAM)
  # The limit stated for entry `name`, or none.
  function(tovimar_stated_limit name out)
    set(${out} "" PARENT_SCOPE)
    foreach(stated IN LISTS TOVIMAR_TEST_LIMITS)
      if(stated MATCHES "^([^=]+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL name)
        set(${out} ${CMAKE_MATCH_2} PARENT_SCOPE)
      endif()
    endforeach()
  endfunction()

  # tovimar_program_entry(TARGET FOLDER ENVIRONMENT VAR=VALUE...): test program
  # TARGET as one entry named FOLDER, run with the environment given.
  function(tovimar_program_entry target folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ENVIRONMENT")
    tovimar_stated_limit(${folder} limit)
    set(cost ${limit})
    if(NOT limit)
      set(limit ${TOVIMAR_TEST_LIMIT})
      set(cost 0)
    endif()
    add_test(NAME ${folder} COMMAND ${target})
    set_tests_properties(${folder} PROPERTIES
      TIMEOUT ${limit} COST ${cost} LABELS ${folder} ENVIRONMENT "${arg_ENVIRONMENT}")
  endfunction()

  # tovimar_suite_entries(TARGET FOLDER ENVIRONMENT VAR=VALUE...): one entry per
  # suite of test program TARGET, run with the environment given.
  function(tovimar_suite_entries target folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ENVIRONMENT")
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(TOVIMAR_SUITES_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(TOVIMAR_SUITES_FOLDER [==[${folder}]==])
set(TOVIMAR_SUITES_ENVIRONMENT [==[${arg_ENVIRONMENT}]==])
set(TOVIMAR_SUITES_LIMIT [==[${TOVIMAR_TEST_LIMIT}]==])
set(TOVIMAR_SUITES_LIMITS [==[${TOVIMAR_TEST_LIMITS}]==])
set(TOVIMAR_SUITES_FULL_LIMIT [==[${TOVIMAR_FULL_RUN_LIMIT}]==])
set(TOVIMAR_SUITES_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt]==])
set(TOVIMAR_SUITES_CMAKE [==[${CMAKE_COMMAND}]==])
include([==[${CMAKE_CURRENT_FUNCTION_LIST_FILE}]==])
unset(TOVIMAR_SUITES_PROGRAM)
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  endfunction()

  # Every limit stated for a whole program names one (those of suites are
  # checked when ctest lists them).
  function(tovimar_check_stated_limits)
    foreach(stated IN LISTS TOVIMAR_TEST_LIMITS)
      string(REGEX REPLACE "=.*" "" name "${stated}")
      if(NOT name MATCHES "\\." AND NOT TARGET test_${name})
        message(FATAL_ERROR "The limit '${stated}' in tests/CMakeLists.txt names no test program")
      endif()
    endforeach()
  endfunction()
  return()
endif()

# ctest: the program's entries.
set(program "${TOVIMAR_SUITES_PROGRAM}")
set(folder "${TOVIMAR_SUITES_FOLDER}")
if(NOT EXISTS "${program}")
  # Not built: an entry that fails, naming the program.
  add_test("${folder}.NOT_BUILT" "${program}")
  return()
endif()

# The generated tests have suites of their own when a TOVIMAR_EVERY_...
# variable asks for every case (the storage net's EveryStore suites): the list
# is kept with the values those variables had (`asked`), and made again when
# they differ, as whenever the program is newer than the list. (A list a
# `make test` made would otherwise leave a later `make test-full` without them.)
execute_process(COMMAND "${TOVIMAR_SUITES_CMAKE}" -E environment OUTPUT_VARIABLE environment)
string(REGEX MATCHALL "(^|\n)TOVIMAR_EVERY_[A-Za-z0-9_]*=[^\n]*" asked "${environment}")
string(REPLACE "\n" "" asked "${asked}")
list(SORT asked)
set(asked_file "${TOVIMAR_SUITES_LIST}.asked")
set(listed_for "")
if(EXISTS "${asked_file}")
  file(READ "${asked_file}" listed_for)
endif()
if("${program}" IS_NEWER_THAN "${TOVIMAR_SUITES_LIST}" OR NOT listed_for STREQUAL "${asked}")
  execute_process(COMMAND "${program}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_QUIET TIMEOUT 300)
  if(NOT result EQUAL 0)
    # The listing itself as the entry, so that its failure shows.
    file(REMOVE "${TOVIMAR_SUITES_LIST}")
    add_test("${folder}.LIST" "${program}" --gtest_list_tests)
    return()
  endif()
  # A suite's line is its name and a dot (a typed or parameterised one's with a
  # comment after); its tests' lines are indented.
  string(REPLACE ";" "," listing "${listing}")
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "(^|/)DISABLED_")
        list(APPEND suites "${suite}")
      endif()
    endif()
  endforeach()
  file(WRITE "${TOVIMAR_SUITES_LIST}" "${suites}")
  file(WRITE "${asked_file}" "${asked}")
endif()
file(READ "${TOVIMAR_SUITES_LIST}" suites)

set(unmatched "")
foreach(stated IN LISTS TOVIMAR_SUITES_LIMITS)
  if(stated MATCHES "^${folder}\\.")
    list(APPEND unmatched "${stated}")
  endif()
endforeach()
foreach(suite IN LISTS suites)
  set(name "${folder}.${suite}")
  set(limit "${TOVIMAR_SUITES_LIMIT}")
  set(cost 0)
  foreach(stated IN LISTS unmatched)
    if(stated MATCHES "^([^=]+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL name)
      set(limit "${CMAKE_MATCH_2}")
      set(cost "${CMAKE_MATCH_2}")
      list(REMOVE_ITEM unmatched "${stated}")
      break()
    endif()
  endforeach()
  if("$ENV{TOVIMAR_FULL_RUN}" STREQUAL "1" AND limit LESS TOVIMAR_SUITES_FULL_LIMIT)
    set(limit "${TOVIMAR_SUITES_FULL_LIMIT}")
  endif()
  add_test("${name}" "${program}" "--gtest_filter=${suite}.*")
  set_tests_properties("${name}" PROPERTIES
    TIMEOUT "${limit}" COST "${cost}" LABELS "${folder}" ENVIRONMENT "${TOVIMAR_SUITES_ENVIRONMENT}")
endforeach()
# A limit stated for a suite the program does not have (renamed, or gone) fails
# an entry of its own rather than being lost unseen.
foreach(stated IN LISTS unmatched)
  string(REGEX REPLACE "=.*" "" name "${stated}")
  add_test("${name}.STATED_LIMIT" "${TOVIMAR_SUITES_CMAKE}" -E echo
           "the limit '${stated}' in tests/CMakeLists.txt names no suite of ${program}")
  set_tests_properties("${name}.STATED_LIMIT" PROPERTIES FAIL_REGULAR_EXPRESSION "names no suite")
endforeach()
