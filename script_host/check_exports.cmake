# Compares the functions a shared library exports with the expected list.
#   cmake -DLIBRARY=<file> -DNM=<nm> -DEXPECTED="a;b;c" -P check_exports.cmake
execute_process(
  COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
foreach(line ${lines})
  # "<address> <type> <name>"; the type letter is upper case for globals.
  # Gold also lists the section bounds it defines (__bss_start, _edata,
  # _end): markers of the linker, not functions of the library.
  if(line MATCHES "^[0-9a-fA-F]* +([A-Z]) +([^ ]+)$")
    set(name ${CMAKE_MATCH_2})
    if(NOT name MATCHES "^(__bss_start|_edata|_end)$")
      list(APPEND exported ${name})
    endif()
  endif()
endforeach()

list(SORT exported)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "Exported symbols differ.\n  expected: ${expected}\n  exported: ${exported}")
endif()
message(STATUS "Exports: ${exported}")
