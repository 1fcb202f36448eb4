# The gallery's theme page under an X server of its own: the program must write
# a screenshot of the page.
add_test(NAME ui_gallery_shot
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/gallery_shot.sh $<TARGET_FILE:melvanto_gallery> theme)
set_tests_properties(ui_gallery_shot PROPERTIES TIMEOUT 120 LABELS ui)
