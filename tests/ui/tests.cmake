# The gallery's pages under an X server of their own: the program must write a
# screenshot of each page, and gallery_probe checks its pixels against the
# page's probes in gallery_probes.txt (which also lists the pages).
add_executable(gallery_probe ${CMAKE_CURRENT_LIST_DIR}/gallery_probe.cpp)
target_link_libraries(gallery_probe PRIVATE Qt6::Gui)
melvanto_warnings(gallery_probe)

set(MELVANTO_GALLERY_PROBES ${CMAKE_CURRENT_LIST_DIR}/gallery_probes.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MELVANTO_GALLERY_PROBES})
file(STRINGS ${MELVANTO_GALLERY_PROBES} probe_lines REGEX "^[a-z]")
set(gallery_pages "")
foreach(line ${probe_lines})
  string(REGEX REPLACE " .*" "" page "${line}")
  list(APPEND gallery_pages ${page})
endforeach()
list(REMOVE_DUPLICATES gallery_pages)
foreach(page ${gallery_pages})
  add_test(NAME ui_gallery_shot_${page}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/gallery_shot.sh $<TARGET_FILE:melvanto_gallery>
      $<TARGET_FILE:gallery_probe> ${MELVANTO_GALLERY_PROBES} ${page})
  set_tests_properties(ui_gallery_shot_${page} PROPERTIES TIMEOUT 120 LABELS ui)
endforeach()

add_test(NAME ui_gallery_pages
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/gallery_pages.sh $<TARGET_FILE:melvanto_gallery>
    ${PROJECT_SOURCE_DIR}/README.md ${MELVANTO_GALLERY_PROBES})
set_tests_properties(ui_gallery_pages PROPERTIES TIMEOUT 60 LABELS ui)

# Every page at the smallest window in each of the nine languages: no text of
# the interface's own cut, no control under the mini player, no widget
# squeezed. The album page also with a title of two lines (the local album,
# the Japanese one) and one cut after two (the long one); the plug-in settings
# dialog of a running and of a stopped plug-in.
set(MELVANTO_FIT_ROUTES
  /home /discover /library/albums /library/songs /library/playlists /library/artists
  /search "/search#search=a" /profile
  "/settings#general" "/settings#shortcuts" "/settings#plugins" "/settings#mcp" "/settings#about"
  /album/@fixture/al-harbour /album/@fixture/al-natsu /album/@fixture/al-long album-local
  /artist/@fixture/ar-mira /playlist/@fixture/pl-citypop plugin-settings plugin-settings-stopped)
foreach(language zh zh_Hant en ja ko fr de es ru)
  add_test(NAME ui_gallery_fit_${language}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/gallery_fit.sh $<TARGET_FILE:melvanto_gallery>
      ${PROJECT_SOURCE_DIR}/app/l10n/messages ${language} ${MELVANTO_FIT_ROUTES})
  set_tests_properties(ui_gallery_fit_${language} PROPERTIES TIMEOUT 600 LABELS ui)
endforeach()
