# ctest tests for the GoogleTest test suites (fixtures or TEST groups) of a
# test executable, found after it is linked: a long suite is a test of its
# own, short ones run a few to a process, each suite's cases in their written
# order. Starting a sanitizer-built test binary costs about a second, more
# than most suites take.
#
#   sorvik_discover_test_suites(<target> [LABELS <label>...] [ENVIRONMENT <VAR=value>...]
#                               [NAME_PREFIX <prefix>])

set(SORVIK_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/SorvikTestSuitesAdd.cmake")
set(SORVIK_SUITE_COSTS_FILE "${PROJECT_SOURCE_DIR}/tests/support/suite-costs.txt")

function(sorvik_discover_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 discover "" "NAME_PREFIX" "LABELS;ENVIRONMENT")
  set(write_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_write.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_tests.cmake")
  set(labels "${discover_LABELS}")
  set(environment "${discover_ENVIRONMENT}")
  # Writes the list of tests again when the executable, this script or the
  # costs changed since.
  file(GENERATE OUTPUT "${write_file}" CONTENT
"set(sorvik_suites_executable \"$<TARGET_FILE:${target}>\")
set(sorvik_suites_tests_file \"${tests_file}\")
if(NOT EXISTS \"\${sorvik_suites_tests_file}\" OR
   \"\${sorvik_suites_executable}\" IS_NEWER_THAN \"\${sorvik_suites_tests_file}\" OR
   \"${SORVIK_TEST_SUITES_SCRIPT}\" IS_NEWER_THAN \"\${sorvik_suites_tests_file}\" OR
   \"${SORVIK_SUITE_COSTS_FILE}\" IS_NEWER_THAN \"\${sorvik_suites_tests_file}\")
  include(\"${SORVIK_TEST_SUITES_SCRIPT}\")
  sorvik_write_suite_tests(\"${target}\" \"\${sorvik_suites_executable}\" \"\${sorvik_suites_tests_file}\"
    \"${labels}\" \"${environment}\" \"${discover_NAME_PREFIX}\")
endif()
")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"include(\"${write_file}\")
include(\"${tests_file}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  # The list is written right after each link, beside the build's other
  # work, rather than one executable after another when ctest starts (a
  # second or so each for a sanitizer build); ctest writes it only when it
  # is still out of date.
  add_custom_command(TARGET ${target} POST_BUILD COMMAND "${CMAKE_COMMAND}" -P "${write_file}" VERBATIM)
endfunction()
