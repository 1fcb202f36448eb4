# The gallery's pages under an X server of their own: the program must write a
# screenshot of each page.
foreach(page theme tap buttons covers menus menus-right menus-bottom controls dialog parts parts-menu list
    action-confirm action-name menu-track menu-album menu-playlist mini-player mini-player-hover
    fixture)
  add_test(NAME ui_gallery_shot_${page}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/gallery_shot.sh $<TARGET_FILE:melvanto_gallery> ${page})
  set_tests_properties(ui_gallery_shot_${page} PROPERTIES TIMEOUT 120 LABELS ui)
endforeach()
