# How a GoogleTest binary becomes CTest tests.
#
#   armaton_add_gtest(<target> LABELS <label>... WORKING_DIRECTORY <dir>
#                     [DISPLAY] [SHARDS <n>] [ALONE <suite>...] [TIMEOUT <s>]
#                     [ENVIRONMENT_MODIFICATION <op>...])
#
# By default the binary runs whole: its cases are dealt round-robin, in the
# order they are defined, to SHARDS processes (GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX), named <target>.part<i>of<n>, each running its cases in
# a random order (--gtest_shuffle; the seed is printed first, and
# --gtest_random_seed=N repeats it). So every binary passes run whole, in any
# order: a case that depends on the one defined before it always runs in a
# process without it (and one that spoils the state for later cases meets
# them in a random order); and each process pays the program's start, a Mesa
# context and a first frame once, not once per case. Each case's time lands
# in <build>/test-results/<test>.json.
#
# ALONE names a test suite run as a test of its own, <target>.<suite> (the
# soak: ten minutes in one case would hold up a part's other cases).
# DISPLAY: every process gets an X server of its own (own_display.py).
#
# With -DARMATON_TEST_PER_CASE=ON (scripts/test --full) every case is a CTest
# test of its own instead, named as in the binary, each process with its own
# X server when DISPLAY is given; scripts/test then also runs every binary
# whole and shuffled, as run_test_binaries_whole does.
include_guard(GLOBAL)
include(GoogleTest)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

option(ARMATON_TEST_PER_CASE "One CTest test (one process) per GoogleTest case" OFF)
set(ARMATON_TEST_SHARDS 2 CACHE STRING "Processes each GoogleTest binary's cases are dealt to, by default")
set(ARMATON_TEST_RESULTS ${CMAKE_BINARY_DIR}/test-results)
file(MAKE_DIRECTORY ${ARMATON_TEST_RESULTS})

function(armaton_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "DISPLAY" "WORKING_DIRECTORY;SHARDS;TIMEOUT"
                        "LABELS;ALONE;ENVIRONMENT_MODIFICATION")
  if(NOT arg_SHARDS)
    set(arg_SHARDS ${ARMATON_TEST_SHARDS})
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 1200)  # a whole part; a case hanging is stopped at this bound
  endif()
  set(properties LABELS "${arg_LABELS}")
  if(arg_ENVIRONMENT_MODIFICATION)
    list(APPEND properties ENVIRONMENT_MODIFICATION "${arg_ENVIRONMENT_MODIFICATION}")
  endif()
  if(arg_DISPLAY)
    # CTest puts a target's emulator in front of every command that runs it,
    # gtest_discover_tests' included: here, the script that gives the
    # process an X server of its own.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
                          "${Python3_EXECUTABLE};${CMAKE_SOURCE_DIR}/tests/support/own_display.py")
  endif()

  if(ARMATON_TEST_PER_CASE)
    gtest_discover_tests(${target}
      WORKING_DIRECTORY ${arg_WORKING_DIRECTORY}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ${properties} TIMEOUT ${arg_TIMEOUT})
    return()
  endif()

  set(others "")
  foreach(suite IN LISTS arg_ALONE)
    set(name ${target}.${suite})
    add_test(NAME ${name}
             COMMAND ${target} --gtest_filter=${suite}.* --gtest_output=json:${ARMATON_TEST_RESULTS}/${name}.json
             WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES ${properties} TIMEOUT 900)
    string(APPEND others ":${suite}.*")
  endforeach()
  set(filter "")
  if(others)
    string(SUBSTRING "${others}" 1 -1 others)
    set(filter --gtest_filter=-${others})
  endif()
  foreach(index RANGE 1 ${arg_SHARDS})
    set(name ${target}.part${index}of${arg_SHARDS})
    math(EXPR shard "${index} - 1")
    add_test(NAME ${name}
             COMMAND ${target} --gtest_shuffle ${filter} --gtest_output=json:${ARMATON_TEST_RESULTS}/${name}.json
             WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES ${properties} TIMEOUT ${arg_TIMEOUT}
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${arg_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()
