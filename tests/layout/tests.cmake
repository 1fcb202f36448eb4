find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Checks of the source tree itself: no include cycle between the folders of
# app/ nor between the page folders of app/pages/, every C++ file formatted as
# .clang-format says, and no colour literal in the views (app/ui, app/pages,
# app/shell) or the program outside the theme files (the checker first checks
# itself).
add_test(NAME layout_include_cycles
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/checks/include_cycles.py ${CMAKE_SOURCE_DIR}/app)
add_test(NAME layout_page_folder_cycles
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/checks/include_cycles.py ${CMAKE_SOURCE_DIR}/app/pages pages)
add_test(NAME layout_format COMMAND ${CMAKE_SOURCE_DIR}/tools/checks/format.sh)
add_test(NAME layout_colour_literals_self_test
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/checks/colour_literals.py --self-test)
add_test(NAME layout_colour_literals
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/checks/colour_literals.py ${CMAKE_SOURCE_DIR}/app/ui)
foreach(folder app/pages app/shell runner)
  get_filename_component(name ${folder} NAME)
  add_test(NAME layout_colour_literals_${name}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/checks/colour_literals.py ${CMAKE_SOURCE_DIR}/${folder})
endforeach()

# The linker keeps the layering: the same call into the state links in a
# library that depends on the state and fails in one of the core layer. Both
# are made like the layers' libraries and built only by the test.
melvanto_library(layout_wrong_way_allowed FILES layout/wrong_way/core_calls_state.cpp
  DEPENDS mlv_state EXCLUDE_FROM_ALL)
melvanto_library(layout_wrong_way_core FILES layout/wrong_way/core_calls_state.cpp
  DEPENDS mlv_core EXCLUDE_FROM_ALL)
set_target_properties(layout_wrong_way_allowed layout_wrong_way_core PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/layout_wrong_way)
add_test(NAME layout_wrong_way_does_not_link
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DALLOWED=layout_wrong_way_allowed
          -DWRONG=layout_wrong_way_core "-DSYMBOL=routes::encodeComponent"
          -P ${CMAKE_CURRENT_LIST_DIR}/wrong_way/check.cmake)

# The plug-in worker and the core library hold no views.
add_test(NAME layout_worker_gui_free
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/gui_free.sh $<TARGET_FILE:melvanto-plugin> $<TARGET_FILE:mlv_core>)

set_tests_properties(layout_include_cycles layout_page_folder_cycles layout_format layout_colour_literals_self_test
  layout_colour_literals layout_colour_literals_pages layout_colour_literals_shell layout_colour_literals_runner
  layout_wrong_way_does_not_link layout_worker_gui_free
  PROPERTIES LABELS layout)
