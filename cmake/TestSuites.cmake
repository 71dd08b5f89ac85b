# Registers a GoogleTest executable with ctest one test suite at a time.
#
# Each ctest entry runs one suite (--gtest_filter=<Suite>.*) in its own
# process. A process per test case spent about as much time starting the
# program (loading Qt, relocating the test binary) as running the tests;
# a process per suite keeps the parallelism ctest needs and a hung or
# crashing suite still fails alone.
#
# The suites are listed when ctest starts (the executable answers
# --gtest_list_tests), so adding a test never means reconfiguring.

set(KELVANE_SUITE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake)

# kelvane_add_test_suites(<target> [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value>...])
function(kelvane_add_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS \"$<TARGET_FILE:${target}>\")
  if(NOT EXISTS \"${list_file}\" OR \"$<TARGET_FILE:${target}>\" IS_NEWER_THAN \"${list_file}\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\"
                    -D \"EXECUTABLE=$<TARGET_FILE:${target}>\"
                    -D \"OUTPUT=${list_file}\"
                    -D \"TIMEOUT=${ARG_TIMEOUT}\"
                    -D \"ENVIRONMENT=${ARG_ENVIRONMENT}\"
                    -P \"${KELVANE_SUITE_SCRIPT}\"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR \"Listing the test suites of ${target} failed\")
    endif()
  endif()
  include(\"${list_file}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
