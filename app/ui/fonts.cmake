# The program's fonts: static instances of the variable Archivo font, made at
# build time from the pinned npm package, and their Cyrillic and Greek
# companions, compiled into the library as resources under :/melvanto/fonts/.
# Nothing of the packages is committed.
include(NpmPackages)
set(ARCHIVO_NPM_PACKAGE @fontsource-variable/archivo)
set(ARCHIVO_NPM_VERSION 5.3.0)
set(ARCHIVO_NPM_INTEGRITY
    "sha512-HogK8FJelrD1o7TlZlkIVtHgc20bO5PZRWE7mUeUTdMN055alznQV6/00J00IBeu8FQAH4s3zW9UJNvKExXf+g==")
set(ARCHIVO_TARBALL_DIR ${CMAKE_BINARY_DIR}/_npm/fontsource-variable-archivo-${ARCHIVO_NPM_VERSION})
npm_fetch_package(${ARCHIVO_NPM_PACKAGE} ${ARCHIVO_NPM_VERSION} ${ARCHIVO_NPM_INTEGRITY} "${ARCHIVO_TARBALL_DIR}"
                  ARCHIVO_TARBALL fetch_error)
if(fetch_error)
  message(FATAL_ERROR "Archivo fonts: ${fetch_error}")
endif()

# Only the upright variable fonts of the three subsets are unpacked.
set(ARCHIVO_SUBSET_FILES
  ${ARCHIVO_TARBALL_DIR}/package/files/archivo-latin-standard-normal.woff2
  ${ARCHIVO_TARBALL_DIR}/package/files/archivo-latin-ext-standard-normal.woff2
  ${ARCHIVO_TARBALL_DIR}/package/files/archivo-vietnamese-standard-normal.woff2)
set(archivo_unpacked TRUE)
foreach(subset_file ${ARCHIVO_SUBSET_FILES})
  if(NOT EXISTS "${subset_file}" OR "${ARCHIVO_TARBALL}" IS_NEWER_THAN "${subset_file}")
    set(archivo_unpacked FALSE)
  endif()
endforeach()
if(NOT archivo_unpacked)
  file(REMOVE_RECURSE "${ARCHIVO_TARBALL_DIR}/package")
  file(ARCHIVE_EXTRACT INPUT "${ARCHIVO_TARBALL}" DESTINATION "${ARCHIVO_TARBALL_DIR}"
       PATTERNS package/files/archivo-*-standard-normal.woff2 package/LICENSE TOUCH)
endif()

# Debian's interpreter: python3-fonttools and python3-brotli install there,
# while a python3 found earlier on PATH may lack them.
set(MELVANTO_FONT_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with fontTools and brotli")
set(ARCHIVO_INSTANCER ${CMAKE_SOURCE_DIR}/tools/fonts/archivo_instances.py)
set(ARCHIVO_OUT ${CMAKE_CURRENT_BINARY_DIR}/fonts)
set(ARCHIVO_FONTS "")
foreach(family Archivo ArchivoSemi ArchivoWide)
  foreach(weight 400 500 600 700 800 900)
    list(APPEND ARCHIVO_FONTS ${ARCHIVO_OUT}/${family}-${weight}.ttf)
  endforeach()
endforeach()
add_custom_command(
  OUTPUT ${ARCHIVO_FONTS}
  COMMAND ${MELVANTO_FONT_PYTHON} ${ARCHIVO_INSTANCER} ${ARCHIVO_TARBALL_DIR}/package ${ARCHIVO_OUT}
  DEPENDS ${ARCHIVO_INSTANCER} ${ARCHIVO_SUBSET_FILES}
  COMMENT "Making the Archivo font instances"
  VERBATIM)
set_source_files_properties(${ARCHIVO_FONTS} PROPERTIES GENERATED TRUE)

# Archivo has no Cyrillic and no Greek: companions of every instance hold
# those letters, taken from Debian's variable Inter font (fonts-inter-variable)
# and fitted to the instance's size, width and stems.
set(MELVANTO_INTER_FONT /usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf
    CACHE FILEPATH "The variable Inter font the Cyrillic and Greek letters come from")
if(NOT EXISTS "${MELVANTO_INTER_FONT}")
  message(FATAL_ERROR "Fonts: ${MELVANTO_INTER_FONT} is missing (Debian's fonts-inter-variable; ./dev installs it)")
endif()
set(CYRILLIC_GREEK_INSTANCER ${CMAKE_SOURCE_DIR}/tools/fonts/cyrillic_greek_instances.py)
set(CYRILLIC_GREEK_FONTS "")
foreach(family Archivo ArchivoSemi ArchivoWide)
  foreach(weight 400 500 600 700 800 900)
    list(APPEND CYRILLIC_GREEK_FONTS ${ARCHIVO_OUT}/${family}CyrillicGreek-${weight}.ttf)
  endforeach()
endforeach()
add_custom_command(
  OUTPUT ${CYRILLIC_GREEK_FONTS}
  COMMAND ${MELVANTO_FONT_PYTHON} ${CYRILLIC_GREEK_INSTANCER} ${MELVANTO_INTER_FONT} ${ARCHIVO_OUT} ${ARCHIVO_OUT}
  DEPENDS ${CYRILLIC_GREEK_INSTANCER} ${ARCHIVO_INSTANCER} ${MELVANTO_INTER_FONT} ${ARCHIVO_FONTS}
  COMMENT "Making the Cyrillic and Greek companions of the Archivo fonts"
  VERBATIM)
set_source_files_properties(${CYRILLIC_GREEK_FONTS} PROPERTIES GENERATED TRUE)
# Stored uncompressed: the font database reads them where they lie (fonts.cpp).
qt_add_resources(mlv_ui melvanto_fonts PREFIX /melvanto/fonts BASE ${ARCHIVO_OUT}
                 FILES ${ARCHIVO_FONTS} ${CYRILLIC_GREEK_FONTS} OPTIONS --no-compress)

# fontconfig re-reads the system's fonts when they change.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(mlv_ui PRIVATE PkgConfig::FONTCONFIG)
