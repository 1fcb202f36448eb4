# Tag reading of the local library: TagLib for the common formats, libavformat
# for Matroska/WebM files (TagLib 1.13 does not read them). Public, so the
# tests and benchmarks that write tagged fixtures (libavcodec for their
# packets) reach the same headers.
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
target_link_libraries(melvanto_app PUBLIC PkgConfig::TAGLIB PkgConfig::LIBAV)
