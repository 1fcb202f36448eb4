# The runner's tests link the runner's own library besides the application.
file(GLOB MELVANTO_RUNNER_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(test_source ${MELVANTO_RUNNER_TESTS})
  get_filename_component(stem ${test_source} NAME_WE)
  string(REGEX REPLACE "^tst_" "" stem ${stem})
  target_link_libraries(tst_runner_${stem} PRIVATE melvanto_runner)
endforeach()
