# Run by ctest (script mode) when a test executable is newer than its list of
# suites: asks it for its suites and cases and writes the tests that run them.

# How long each suite usually takes (see the file).
set(SORVIK_SUITE_COSTS_FILE "${CMAKE_CURRENT_LIST_DIR}/../tests/support/suite-costs.txt")

# How many short suites share one test process at most; from how many
# seconds a suite runs alone, and is cut into parts (and a group closed) of
# about how many seconds.
set(SORVIK_SUITES_PER_PROCESS 24)
set(SORVIK_ALONE_SECONDS 12)
set(SORVIK_SPLIT_SUITE_SECONDS 20)
set(SORVIK_PART_SECONDS 15)

# Appends to `content_var` one test that runs the cases `filter` selects;
# `cost` is in tenths of a second.
function(_sorvik_add_test content_var name executable filter cost labels environment)
  set(content "${${content_var}}")
  string(APPEND content
    "add_test([==[${name}]==] [==[${executable}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${labels}]==] ENVIRONMENT [==[${environment}]==])\n")
  if(cost GREATER 0)
    math(EXPR seconds "${cost} / 10")
    math(EXPR tenths "${cost} % 10")
    string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES COST ${seconds}.${tenths})\n")
  endif()
  set(${content_var} "${content}" PARENT_SCOPE)
endfunction()

# Appends one test that runs `suites` (a list) in one process, named after
# the suite ("Target.Suite") or after the first and last of a group
# ("Target.First..Last"), behind the tree's `name_prefix`.
function(_sorvik_add_suite_group content_var target executable suites cost labels environment)
  list(GET suites 0 first)
  list(GET suites -1 last)
  if(first STREQUAL last)
    set(name "${name_prefix}${target}.${first}")
  else()
    set(name "${name_prefix}${target}.${first}..${last}")
  endif()
  list(TRANSFORM suites APPEND ".*")
  list(JOIN suites ":" filter)
  set(content "${${content_var}}")
  _sorvik_add_test(content "${name}" "${executable}" "${filter}" "${cost}" "${labels}" "${environment}")
  set(${content_var} "${content}" PARENT_SCOPE)
endfunction()

# `name_prefix` (optional) stands before every test's name: "tsan." in a
# ThreadSanitizer tree, whose tests may run in one ctest run with the same
# suites' tests of another tree.
function(sorvik_write_suite_tests target executable tests_file labels environment)
  set(name_prefix "${ARGV5}")
  execute_process(
    COMMAND "${executable}" --gtest_list_tests
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status
    TIMEOUT 120)
  if(NOT status EQUAL 0)
    # A test that runs the failing listing again and fails with its output,
    # rather than tests that quietly vanish.
    file(WRITE "${tests_file}"
      "add_test([==[${name_prefix}${target}.LISTING_FAILED]==] [==[${executable}]==] --gtest_list_tests)\n"
      "set_tests_properties([==[${name_prefix}${target}.LISTING_FAILED]==] PROPERTIES LABELS [==[${labels}]==])\n")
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
  # The suites in the listing's order, each with its cases.
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(count 0)
  foreach(line IN LISTS lines)
    # Suite lines start in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."),
    # their cases below them after two spaces ("  Case/1  # GetParam() = ...").
    if(line MATCHES "^([^ #][^ ]*)\\.")
      math(EXPR count "${count} + 1")
      list(APPEND suites "${CMAKE_MATCH_1}")
      set(cases_${count} "")
    elseif(line MATCHES "^  ([^ ]+)" AND count GREATER 0)
      list(APPEND cases_${count} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(content "")
  set(group "")
  set(group_cost 0)
  set(index 0)
  foreach(suite IN LISTS suites)
    math(EXPR index "${index} + 1")
    # Its cost in tenths of a second (none: short).
    set(cost 0)
    foreach(entry IN LISTS costs)
      if(entry MATCHES "^([^ ]+) ([0-9]+)(\\.([0-9]))?$" AND CMAKE_MATCH_1 STREQUAL "${name_prefix}${target}.${suite}")
        set(tenths "${CMAKE_MATCH_4}")
        if(tenths STREQUAL "")
          set(tenths 0)
        endif()
        math(EXPR cost "${CMAKE_MATCH_2} * 10 + ${tenths}")
      endif()
    endforeach()
    list(LENGTH cases_${index} case_count)
    if(cost LESS "${SORVIK_ALONE_SECONDS}0")
      list(APPEND group "${suite}")
      math(EXPR group_cost "${group_cost} + ${cost}")
      list(LENGTH group grouped)
      if(grouped EQUAL SORVIK_SUITES_PER_PROCESS OR group_cost GREATER_EQUAL "${SORVIK_PART_SECONDS}0")
        _sorvik_add_suite_group(content "${target}" "${executable}" "${group}" "${group_cost}" "${labels}" "${environment}")
        set(group "")
        set(group_cost 0)
      endif()
    elseif(cost GREATER_EQUAL "${SORVIK_SPLIT_SUITE_SECONDS}0" AND case_count GREATER 1)
      # A suite this long would end the run alone: its cases are dealt into
      # parts of about SORVIK_PART_SECONDS that run side by side.
      math(EXPR parts "(${cost} + ${SORVIK_PART_SECONDS}0 - 1) / ${SORVIK_PART_SECONDS}0")
      if(parts GREATER case_count)
        set(parts ${case_count})
      endif()
      math(EXPR part_cost "(${cost} + ${parts} - 1) / ${parts}")
      math(EXPR last_part "${parts} - 1")
      foreach(part RANGE ${last_part})
        set(filter "")
        set(position 0)
        foreach(case IN LISTS cases_${index})
          math(EXPR dealt "${position} % ${parts}")
          if(dealt EQUAL part)
            list(APPEND filter "${suite}.${case}")
          endif()
          math(EXPR position "${position} + 1")
        endforeach()
        list(JOIN filter ":" filter)
        math(EXPR number "${part} + 1")
        _sorvik_add_test(content "${name_prefix}${target}.${suite}.part${number}of${parts}" "${executable}" "${filter}"
          "${part_cost}" "${labels}" "${environment}")
      endforeach()
    else()
      _sorvik_add_suite_group(content "${target}" "${executable}" "${suite}" "${cost}" "${labels}" "${environment}")
    endif()
  endforeach()
  if(NOT group STREQUAL "")
    _sorvik_add_suite_group(content "${target}" "${executable}" "${group}" "${group_cost}" "${labels}" "${environment}")
  endif()
  file(WRITE "${tests_file}" "${content}")
endfunction()
