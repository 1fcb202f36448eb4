# Sign-in prompts show their payload as a QR code (state/qr_code).
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
target_link_libraries(mlv_state PRIVATE PkgConfig::QRENCODE)
