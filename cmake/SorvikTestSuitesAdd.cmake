# Run by ctest (script mode) when a test executable is newer than its list of
# suites: asks it for its tests and writes one add_test per suite.

# The long suites' usual times, so that ctest starts them first.
set(SORVIK_SUITE_COSTS_FILE "${CMAKE_CURRENT_LIST_DIR}/../tests/support/suite-costs.txt")

function(sorvik_write_suite_tests target executable tests_file labels environment)
  execute_process(
    COMMAND "${executable}" --gtest_list_tests
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status
    TIMEOUT 120)
  if(NOT status EQUAL 0)
    # A test that runs the failing listing again and fails with its output,
    # rather than tests that quietly vanish.
    file(WRITE "${tests_file}"
      "add_test([==[${target}.LISTING_FAILED]==] [==[${executable}]==] --gtest_list_tests)\n"
      "set_tests_properties([==[${target}.LISTING_FAILED]==] PROPERTIES LABELS [==[${labels}]==])\n")
    return()
  endif()

  set(costs "")
  if(EXISTS "${SORVIK_SUITE_COSTS_FILE}")
    file(STRINGS "${SORVIK_SUITE_COSTS_FILE}" costs REGEX "^[^#]")
  endif()

  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam = ...").
    if(line MATCHES "^([^ #][^ ]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
      set(name "${target}.${suite}")
      string(APPEND content
        "add_test([==[${name}]==] [==[${executable}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${labels}]==] ENVIRONMENT [==[${environment}]==])\n")
      foreach(cost IN LISTS costs)
        if(cost MATCHES "^([^ ]+) ([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL name)
          string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES COST ${CMAKE_MATCH_2})\n")
        endif()
      endforeach()
    endif()
  endforeach()
  file(WRITE "${tests_file}" "${content}")
endfunction()
