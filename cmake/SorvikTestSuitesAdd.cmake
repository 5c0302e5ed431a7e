# Run by ctest (script mode) when a test executable is newer than its list of
# suites: asks it for its tests and writes one add_test per suite.

# The long suites' usual times: each runs in a process of its own, started first.
set(SORVIK_SUITE_COSTS_FILE "${CMAKE_CURRENT_LIST_DIR}/../tests/support/suite-costs.txt")

# How many short suites share one test process.
set(SORVIK_SUITES_PER_PROCESS 8)

# Appends to `content_var` one test that runs `suites` (a list) in one
# process, named after the suite ("Target.Suite") or after the first and last
# of a group ("Target.First..Last").
function(_sorvik_add_suite_group content_var target executable suites cost labels environment)
  list(GET suites 0 first)
  list(GET suites -1 last)
  if(first STREQUAL last)
    set(name "${target}.${first}")
  else()
    set(name "${target}.${first}..${last}")
  endif()
  list(TRANSFORM suites APPEND ".*")
  list(JOIN suites ":" filter)
  set(content "${${content_var}}")
  string(APPEND content
    "add_test([==[${name}]==] [==[${executable}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${labels}]==] ENVIRONMENT [==[${environment}]==])\n")
  if(NOT cost STREQUAL "")
    string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES COST ${cost})\n")
  endif()
  set(${content_var} "${content}" PARENT_SCOPE)
endfunction()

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

  # Suites in the listing's order; the long ones (those with a cost) each get
  # a test of their own, the others are run a few to a process: a process of
  # a sanitizer build costs about a second to start and end, more than most
  # suites take. Every suite passes in any order within one process, so a
  # group is only a unit of scheduling; a failure names its test cases.
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  set(group "")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam = ...").
    if(line MATCHES "^([^ #][^ ]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
      set(cost "")
      foreach(entry IN LISTS costs)
        if(entry MATCHES "^([^ ]+) ([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL "${target}.${suite}")
          set(cost "${CMAKE_MATCH_2}")
        endif()
      endforeach()
      if(cost STREQUAL "")
        list(APPEND group "${suite}")
        list(LENGTH group grouped)
        if(grouped EQUAL SORVIK_SUITES_PER_PROCESS)
          _sorvik_add_suite_group(content "${target}" "${executable}" "${group}" "" "${labels}" "${environment}")
          set(group "")
        endif()
      else()
        _sorvik_add_suite_group(content "${target}" "${executable}" "${suite}" "${cost}" "${labels}" "${environment}")
      endif()
    endif()
  endforeach()
  if(NOT group STREQUAL "")
    _sorvik_add_suite_group(content "${target}" "${executable}" "${group}" "" "${labels}" "${environment}")
  endif()
  file(WRITE "${tests_file}" "${content}")
endfunction()
