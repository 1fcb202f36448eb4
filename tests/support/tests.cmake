# The fixtures write Matroska files with libavformat and libavcodec, which the
# application itself only opens at run time.
pkg_check_modules(FIXTURE_LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
target_link_libraries(melvanto_test_support PUBLIC PkgConfig::FIXTURE_LIBAV)
