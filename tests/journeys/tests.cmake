# The journeys: the real program in-process, driven as a person drives it.
# Their shared helpers (journey_*.cpp) are a library of their own, linked into
# every program that holds a journey; each journey saves its step pictures in
# the build's journeys folder unless MELVANTO_JOURNEY_SHOTS names another.
file(GLOB MELVANTO_JOURNEY_SUPPORT CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/journey_*.cpp ${CMAKE_CURRENT_LIST_DIR}/journey_*.h)
add_library(melvanto_journey_support STATIC ${MELVANTO_JOURNEY_SUPPORT})
target_link_libraries(melvanto_journey_support PUBLIC melvanto_test_support)
melvanto_warnings(melvanto_journey_support)
melvanto_reuse_precompiled_headers(melvanto_journey_support melvanto_test_support)
rerun_moc_when_sources_change(melvanto_journey_support "${MELVANTO_JOURNEY_SUPPORT}")

file(GLOB MELVANTO_JOURNEY_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(test_source ${MELVANTO_JOURNEY_TESTS})
  get_filename_component(stem ${test_source} NAME_WE)
  string(REGEX REPLACE "^tst_" "" stem ${stem})
  melvanto_test_program(tst_journeys_${stem} program)
  target_link_libraries(${program} PRIVATE melvanto_journey_support)
  # The plug-in worker and its script engine are started by the journeys.
  add_dependencies(${program} melvanto-plugin mlv_qjs)
  set_tests_properties(tst_journeys_${stem} PROPERTIES TIMEOUT 300
    ENVIRONMENT "${MELVANTO_TEST_ENVIRONMENT};MELVANTO_JOURNEY_SHOTS_DEFAULT=${CMAKE_BINARY_DIR}/journeys")
endforeach()
