# libmpv plays every stream (music/mpv_player).
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
target_link_libraries(melvanto_app PRIVATE PkgConfig::MPV)
