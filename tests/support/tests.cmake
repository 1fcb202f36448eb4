# The fixtures write Matroska files with libavformat and libavcodec, which the
# application itself only opens at run time.
pkg_check_modules(FIXTURE_LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
target_link_libraries(melvanto_test_support PUBLIC PkgConfig::FIXTURE_LIBAV)

# Installer tests build their zip archives (hostile ones included) with libzip.
pkg_check_modules(FIXTURE_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(melvanto_test_support PUBLIC PkgConfig::FIXTURE_LIBZIP)

# The https test servers make their certificates with OpenSSL.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(melvanto_test_support PUBLIC OpenSSL::Crypto)
