find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Checks of the source tree itself: no include cycle between the folders of
# app/, every C++ file formatted as .clang-format says, and no colour literal
# in app/ui outside the theme files (the checker first checks itself).
add_test(NAME layout_include_cycles
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/checks/include_cycles.py ${CMAKE_SOURCE_DIR}/app)
add_test(NAME layout_format COMMAND ${CMAKE_SOURCE_DIR}/tools/checks/format.sh)
add_test(NAME layout_colour_literals_self_test
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/checks/colour_literals.py --self-test)
add_test(NAME layout_colour_literals
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/checks/colour_literals.py ${CMAKE_SOURCE_DIR}/app/ui)
set_tests_properties(layout_include_cycles layout_format layout_colour_literals_self_test layout_colour_literals
  PROPERTIES LABELS layout)
