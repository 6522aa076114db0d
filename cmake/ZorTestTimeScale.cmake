# Read by CTest before the tests' own files (the top folder's
# TEST_INCLUDE_FILES): every test's TIMEOUT and QtTest's limit of a test
# function are multiplied by the test time scale (scripts/test-time-scale.sh,
# tests/support/zortesttime.h), and the scale is exported, so the tests CTest
# runs wait on the very scale their limits were stretched by.
if(NOT DEFINED ZOR_TEST_TIME_SCALE)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/test-time-scale.sh
    OUTPUT_VARIABLE ZOR_TEST_TIME_SCALE OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${error}")
  endif()
  set(ENV{ZORBEL_TEST_TIME_SCALE} "${ZOR_TEST_TIME_SCALE}")
  # In tenths: CMake's arithmetic has whole numbers only.
  string(REGEX MATCH "^([0-9]+)(\\.([0-9]))?" _ "${ZOR_TEST_TIME_SCALE}")
  set(tenths "${CMAKE_MATCH_3}")
  if(tenths STREQUAL "")
    set(tenths 0)
  endif()
  math(EXPR ZOR_TEST_TIME_SCALE_TENTHS "${CMAKE_MATCH_1} * 10 + ${tenths}")
  # QtTest ends a test function that runs past its own limit (five minutes
  # unless one is chosen): that limit follows the scale too.
  if(NOT DEFINED ENV{QTEST_FUNCTION_TIMEOUT})
    math(EXPR function_ms "300000 * ${ZOR_TEST_TIME_SCALE_TENTHS} / 10")
    set(ENV{QTEST_FUNCTION_TIMEOUT} "${function_ms}")
  endif()
endif()

# CTest's own command, with the value after TIMEOUT scaled; every other
# argument passes as it was written (lists with their semicolons).
function(set_tests_properties)
  set(call "_set_tests_properties(")
  set(timeout_next FALSE)
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE ${last})
    set(arg "${ARGV${i}}")
    if(timeout_next)
      math(EXPR arg "(${arg} * ${ZOR_TEST_TIME_SCALE_TENTHS} + 9) / 10")
      set(timeout_next FALSE)
    elseif(arg STREQUAL "TIMEOUT")
      set(timeout_next TRUE)
    endif()
    string(APPEND call " [==[${arg}]==]")
  endforeach()
  cmake_language(EVAL CODE "${call})")
endfunction()
