# Builds the fixture twice in the build folder: as a library that may use the
# state (it must link) and as one of the core layer (the link must fail on the
# state's symbol, and on nothing else). Run by CTest as `cmake -P`, with:
#   BUILD_DIR  the build folder
#   ALLOWED    the target that depends on the state
#   WRONG      the target that depends on core only
#   SYMBOL     a regular expression for the state's function the fixture calls
cmake_minimum_required(VERSION 3.25)

function(build target result_var output_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

build(${ALLOWED} result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "FAIL: the fixture does not build as a library that may use the state:\n${output}")
endif()

build(${WRONG} result output)
if(result EQUAL 0)
  message(FATAL_ERROR "FAIL: a library of the core layer linked a call into the state")
endif()
# The default linker quotes the symbol as `name', gold as 'name'.
if(NOT output MATCHES "undefined reference to [`']${SYMBOL}")
  message(FATAL_ERROR "FAIL: the core-layer build failed, but not on the call into the state:\n${output}")
endif()
message("PASS: a call from core into the state does not link")
