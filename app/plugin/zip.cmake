# libzip reads the zip archives of plug-in packages (plugin/package_unpack).
# It is opened at run time on the first package unpacked, never linked: only
# its headers are used here, and the file name of the version built against
# (taken from the development link, which names it).
pkg_check_modules(LIBZIP REQUIRED libzip)
find_library(LIBZIP_FILE NAMES zip HINTS ${LIBZIP_LIBRARY_DIRS} REQUIRED)
file(REAL_PATH "${LIBZIP_FILE}" LIBZIP_REAL_FILE)
get_filename_component(LIBZIP_REAL_NAME "${LIBZIP_REAL_FILE}" NAME)
string(REGEX MATCH "^[^.]+${CMAKE_SHARED_LIBRARY_SUFFIX}\\.[0-9]+" LIBZIP_SONAME "${LIBZIP_REAL_NAME}")
if(NOT LIBZIP_SONAME)
  message(FATAL_ERROR "cannot tell libzip's versioned file name from ${LIBZIP_REAL_FILE}")
endif()
target_include_directories(mlv_plugin PRIVATE ${LIBZIP_INCLUDE_DIRS})
target_compile_definitions(mlv_plugin PRIVATE MELVANTO_LIBZIP="${LIBZIP_SONAME}")
