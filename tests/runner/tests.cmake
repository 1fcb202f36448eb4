# The runner's tests link the runner's own library besides the application.
file(GLOB MELVANTO_RUNNER_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(test_source ${MELVANTO_RUNNER_TESTS})
  get_filename_component(stem ${test_source} NAME_WE)
  string(REGEX REPLACE "^tst_" "" stem ${stem})
  melvanto_test_program(tst_runner_${stem} program)
  target_link_libraries(${program} PRIVATE melvanto_runner)
endforeach()

# The real program under an X server of its own, checked with the X tools.
pkg_check_modules(RUNNER_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(x11_close_window ${CMAKE_CURRENT_LIST_DIR}/x11_close_window.cpp)
melvanto_warnings(x11_close_window)
target_link_libraries(x11_close_window PRIVATE PkgConfig::RUNNER_TEST_XCB)
add_test(NAME runner_window_under_xvfb
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_under_xvfb.sh $<TARGET_FILE_DIR:melvanto> $<TARGET_FILE:x11_close_window>)
set_tests_properties(runner_window_under_xvfb PROPERTIES TIMEOUT 120 LABELS runner
  ENVIRONMENT "${MELVANTO_TEST_SERVICE_HOSTS}")

# A stop request at once after the start, twenty times.
add_test(NAME runner_stop_at_start
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/stop_at_start.sh $<TARGET_FILE_DIR:melvanto>)
set_tests_properties(runner_stop_at_start PROPERTIES TIMEOUT 300 LABELS runner
  ENVIRONMENT "${MELVANTO_TEST_SERVICE_HOSTS}")

# libmpv, libavformat and libzip are opened at run time, never linked (ldd
# lists the program's libraries with theirs, the music and plug-in libraries
# among them).
add_test(NAME runner_opened_libraries_not_linked
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/opened_libraries_not_linked.sh $<TARGET_FILE:melvanto>
          $<TARGET_FILE:mlv_music> $<TARGET_FILE:mlv_music_local> $<TARGET_FILE:mlv_plugin>
          $<TARGET_FILE:melvanto-plugin>)
set_tests_properties(runner_opened_libraries_not_linked PROPERTIES LABELS runner)

# The real program with a plug-in installed and chosen as its source.
add_test(NAME runner_plugin_in_program
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/plugin_in_program.sh $<TARGET_FILE_DIR:melvanto>
          ${CMAKE_CURRENT_LIST_DIR}/../fixtures/plugins/console)
set_tests_properties(runner_plugin_in_program PROPERTIES TIMEOUT 120 LABELS runner
  ENVIRONMENT "${MELVANTO_TEST_SERVICE_HOSTS}")
