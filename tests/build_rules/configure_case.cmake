# One case of the build's rules over the fixture tree:
#   cmake -DCASE=<case> -DSTAGE=<configure|includes> [-DEXPECT=<regex>]
#         -DREPO=<repository> -DWORK=<scratch dir> -DGENERATOR=<generator>
#         -P configure_case.cmake
# Configures the fixture (no build) in a fresh <scratch dir>. With
# STAGE=configure the configuration must fail saying EXPECT; with
# STAGE=includes it must pass, and the include check over it must fail
# saying EXPECT, or pass when no EXPECT is given.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -G ${GENERATOR} -S ${REPO}/tests/build_rules/fixture -B ${WORK}
          -DCASE=${CASE} -DZK_REPO=${REPO}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(said "${out}${err}")

function(expect_failure what status said)
  if(status EQUAL 0)
    message(FATAL_ERROR "${what} passed; it should have failed saying '${EXPECT}':\n${said}")
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${said}")
  if(NOT flat MATCHES "${EXPECT}")
    message(FATAL_ERROR "${what} failed without saying '${EXPECT}':\n${said}")
  endif()
  message(STATUS "${what} failed as it should:\n${said}")
endfunction()

if(STAGE STREQUAL "configure")
  expect_failure("configuring case ${CASE}" "${status}" "${said}")
else()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring case ${CASE} failed:\n${said}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${WORK}/zk_build_rules.txt -P ${REPO}/cmake/check_includes.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(said "${out}${err}")
  if(EXPECT)
    expect_failure("the include check of case ${CASE}" "${status}" "${said}")
  elseif(NOT status EQUAL 0)
    message(FATAL_ERROR "the include check of case ${CASE} failed:\n${said}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK})
