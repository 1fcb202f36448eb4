# The engine library's tests call its C interface directly.
file(GLOB MELVANTO_SCRIPT_HOST_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(test_source ${MELVANTO_SCRIPT_HOST_TESTS})
  get_filename_component(stem ${test_source} NAME_WE)
  string(REGEX REPLACE "^tst_" "" stem ${stem})
  melvanto_test_program(tst_script_host_${stem} program)
  target_link_libraries(${program} PRIVATE mlv_qjs)
endforeach()
