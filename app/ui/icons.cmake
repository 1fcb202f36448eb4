# The program's icons: the icons named in ui/icon_names.txt, taken from the
# pinned lucide-static npm package at build time and compiled into the
# library as resources under :/assets/icons/ (vector files per size folder
# and raster files for 16, 20 and 24 px). Nothing of the package is committed.
include(NpmPackages)
set(LUCIDE_NPM_PACKAGE lucide-static)
set(LUCIDE_NPM_VERSION 1.87.0)
set(LUCIDE_NPM_INTEGRITY
    "sha512-PqBn/aXv1MQLE18HqRO9iBzaH7nehke0Yu9B1Js/PFv0penav2j7LcyHr7lf30ssB1cNjW13OkuYmFfOwYGj+g==")
set(LUCIDE_TARBALL_DIR ${CMAKE_BINARY_DIR}/_npm/lucide-static-${LUCIDE_NPM_VERSION})
npm_fetch_package(${LUCIDE_NPM_PACKAGE} ${LUCIDE_NPM_VERSION} ${LUCIDE_NPM_INTEGRITY} "${LUCIDE_TARBALL_DIR}"
                  LUCIDE_TARBALL fetch_error)
if(fetch_error)
  message(FATAL_ERROR "Icons: ${fetch_error}")
endif()

set(ICON_TABLE ${CMAKE_CURRENT_LIST_DIR}/icon_names.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ICON_TABLE})
file(STRINGS ${ICON_TABLE} icon_lines REGEX "^[a-z]")
set(ICON_NAMES "")
set(LUCIDE_FILES "")
foreach(line ${icon_lines})
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 icon_name)
  list(GET fields 1 lucide_name)
  list(APPEND ICON_NAMES ${icon_name})
  list(APPEND LUCIDE_FILES package/icons/${lucide_name}.svg)
endforeach()
list(REMOVE_DUPLICATES LUCIDE_FILES)

# Only the icons of the table (and the licence) are unpacked.
set(lucide_unpacked TRUE)
foreach(lucide_file ${LUCIDE_FILES})
  if(NOT EXISTS "${LUCIDE_TARBALL_DIR}/${lucide_file}" OR "${LUCIDE_TARBALL}" IS_NEWER_THAN
                                                             "${LUCIDE_TARBALL_DIR}/${lucide_file}")
    set(lucide_unpacked FALSE)
  endif()
endforeach()
if(NOT lucide_unpacked)
  file(REMOVE_RECURSE "${LUCIDE_TARBALL_DIR}/package")
  file(ARCHIVE_EXTRACT INPUT "${LUCIDE_TARBALL}" DESTINATION "${LUCIDE_TARBALL_DIR}" PATTERNS ${LUCIDE_FILES}
       package/LICENSE TOUCH)
endif()
list(TRANSFORM LUCIDE_FILES PREPEND ${LUCIDE_TARBALL_DIR}/)

add_executable(melvanto_icon_assets ${CMAKE_SOURCE_DIR}/tools/icons/icon_assets.cpp)
target_link_libraries(melvanto_icon_assets PRIVATE Qt6::Gui Qt6::Svg)
melvanto_warnings(melvanto_icon_assets)

set(ICON_OUT ${CMAKE_CURRENT_BINARY_DIR}/icon_assets)
set(ICON_FILES "")
foreach(icon_name ${ICON_NAMES})
  list(APPEND ICON_FILES ${ICON_OUT}/assets/icons/${icon_name}.svg ${ICON_OUT}/assets/icons/20/${icon_name}.svg
       ${ICON_OUT}/assets/icons/16/${icon_name}.svg)
  foreach(size 16 20 24)
    list(APPEND ICON_FILES ${ICON_OUT}/assets/icons/png/${size}/${icon_name}.png)
  endforeach()
endforeach()
add_custom_command(
  OUTPUT ${ICON_FILES}
  COMMAND melvanto_icon_assets ${ICON_TABLE} ${LUCIDE_TARBALL_DIR}/package/icons ${ICON_OUT}
  DEPENDS melvanto_icon_assets ${ICON_TABLE} ${LUCIDE_FILES}
  COMMENT "Making the icon assets"
  VERBATIM)
set_source_files_properties(${ICON_FILES} PROPERTIES GENERATED TRUE)
qt_add_resources(mlv_ui melvanto_icons PREFIX / BASE ${ICON_OUT} FILES ${ICON_FILES})
