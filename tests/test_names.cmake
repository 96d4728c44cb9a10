# Every CTest name reads as its test's name: a parameterised case ends in
# its instantiation's name, never in gtest's print of the value ("4-byte
# object <02-00 00-00>") nor in a bare index. Run as
#   cmake -DCTEST=<ctest> -DBUILD=<build tree> -P test_names.cmake
execute_process(COMMAND ${CTEST} -N WORKING_DIRECTORY ${BUILD} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${status})")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(bad "")
foreach(line ${lines})
  if(line MATCHES "Test +#[0-9]+: (.*)$")
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "GetParam|-byte object|#" OR name MATCHES "/[0-9]+$")
      string(APPEND bad "\n  ${name}")
    endif()
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "test names that do not read as names:${bad}")
endif()
