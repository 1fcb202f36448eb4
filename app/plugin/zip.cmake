# libzip reads the zip archives of plug-in packages (plugin/package_unpack).
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(mlv_plugin PRIVATE PkgConfig::LIBZIP)
