# The main window's platform layer reads the desktop's colour preference over
# D-Bus and sets the X11 title-bar hint through xcb (platform/window_platform).
find_package(Qt6 REQUIRED COMPONENTS DBus)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(mlv_platform PRIVATE Qt6::DBus PkgConfig::XCB)
