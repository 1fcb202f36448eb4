find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Checks of the source tree itself: no include cycle between the folders of
# app/, and every C++ file formatted as .clang-format says.
add_test(NAME layout_include_cycles
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/checks/include_cycles.py ${CMAKE_SOURCE_DIR}/app)
add_test(NAME layout_format COMMAND ${CMAKE_SOURCE_DIR}/tools/checks/format.sh)
set_tests_properties(layout_include_cycles layout_format PROPERTIES LABELS layout)
