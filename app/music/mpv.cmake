# libmpv plays every stream (music/mpv_player). It is opened at run time when
# the first player is made, never linked: only its headers are used here, and
# the file name of the version built against.
pkg_check_modules(MPV REQUIRED mpv)
string(REGEX MATCH "^[0-9]+" MPV_SOVERSION "${MPV_VERSION}")
target_include_directories(mlv_music PRIVATE ${MPV_INCLUDE_DIRS})
target_compile_definitions(mlv_music PRIVATE
  MELVANTO_LIBMPV="${CMAKE_SHARED_LIBRARY_PREFIX}mpv${CMAKE_SHARED_LIBRARY_SUFFIX}.${MPV_SOVERSION}")
