# The shell as a person sees it: the real program from a fresh home and the
# gallery's route mode under an X server of their own, shot and probed.
pkg_check_modules(SHELL_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(x11_window_shot ${CMAKE_CURRENT_LIST_DIR}/x11_window_shot.cpp)
melvanto_warnings(x11_window_shot)
target_link_libraries(x11_window_shot PRIVATE PkgConfig::SHELL_TEST_XCB Qt6::Gui)
add_test(NAME shell_shots_under_xvfb
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/shell_shots.sh $<TARGET_FILE_DIR:melvanto> $<TARGET_FILE:x11_window_shot>
          $<TARGET_FILE:gallery_probe> ${CMAKE_CURRENT_LIST_DIR}/shell_probes.txt ${CMAKE_BINARY_DIR}/shots)
set_tests_properties(shell_shots_under_xvfb PROPERTIES TIMEOUT 300 LABELS shell
  ENVIRONMENT "${MELVANTO_TEST_SERVICE_HOSTS}")

# The real program plays a generated tone and opens the now-playing view.
add_test(NAME shell_now_playing_in_program
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/now_playing_in_program.sh $<TARGET_FILE_DIR:melvanto>
          $<TARGET_FILE:x11_window_shot> $<TARGET_FILE:gallery_probe> ${CMAKE_CURRENT_LIST_DIR}/shell_probes.txt
          ${CMAKE_BINARY_DIR}/shots)
set_tests_properties(shell_now_playing_in_program PROPERTIES TIMEOUT 180 LABELS shell
  ENVIRONMENT "${MELVANTO_TEST_SERVICE_HOSTS}")

# The real program from a fresh home with music in $HOME/Music shows the
# library's albums tab once its first scan is done.
add_test(NAME shell_library_in_program
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/library_in_program.sh $<TARGET_FILE_DIR:melvanto>
          $<TARGET_FILE:x11_window_shot> $<TARGET_FILE:gallery_probe> ${CMAKE_CURRENT_LIST_DIR}/shell_probes.txt
          ${CMAKE_BINARY_DIR}/shots)
set_tests_properties(shell_library_in_program PROPERTIES TIMEOUT 180 LABELS shell
  ENVIRONMENT "${MELVANTO_TEST_SERVICE_HOSTS}")
