# The pages that show a source's data through Loaded run twice: with the view
# fixture's source as a plug-in, whose loads wait a turn, and served as the
# local source is, whose loads end before they return (a build that meets its
# own value must show it). The second run is the test's name with
# "_immediate_loads".
set(MELVANTO_BOTH_LOADS_TESTS
  tst_pages_loaded tst_pages_album_page tst_pages_artist_page tst_pages_playlist_page
  tst_pages_remote_album_route tst_pages_profile_page tst_pages_remote_home_page tst_pages_source_sections
  tst_pages_search_page tst_pages_search_results tst_pages_source_routes)
foreach(test ${MELVANTO_BOTH_LOADS_TESTS})
  melvanto_test_program(${test} program)
  if(program STREQUAL test)
    add_test(NAME ${test}_immediate_loads COMMAND ${program})
  else()
    add_test(NAME ${test}_immediate_loads COMMAND ${program} ${test})
  endif()
  set_tests_properties(${test}_immediate_loads PROPERTIES TIMEOUT 300 LABELS pages
    ENVIRONMENT "${MELVANTO_TEST_ENVIRONMENT};MELVANTO_FIXTURE_LOADS=immediate")
endforeach()
