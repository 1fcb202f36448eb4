# Tag reading of the local library: TagLib for the common formats, libavformat
# for Matroska/WebM files (TagLib 1.13 does not read them). TagLib is public,
# so the tests and benchmarks that write tagged fixtures reach its headers.
# libavformat is opened at run time on the first Matroska file, never linked:
# only its headers are used here, and the file name of the version built
# against.
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
target_link_libraries(mlv_music_local PUBLIC PkgConfig::TAGLIB)
pkg_check_modules(LIBAVFORMAT REQUIRED libavformat)
string(REGEX MATCH "^[0-9]+" LIBAVFORMAT_SOVERSION "${LIBAVFORMAT_VERSION}")
target_include_directories(mlv_music_local PRIVATE ${LIBAVFORMAT_INCLUDE_DIRS})
target_compile_definitions(mlv_music_local PRIVATE
  MELVANTO_LIBAVFORMAT="${CMAKE_SHARED_LIBRARY_PREFIX}avformat${CMAKE_SHARED_LIBRARY_SUFFIX}.${LIBAVFORMAT_SOVERSION}")
