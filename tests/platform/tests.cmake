# The platform layer's tests talk to a private D-Bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(tst_platform_window_platform PRIVATE Qt6::DBus)
