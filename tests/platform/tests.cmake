# The platform layer's tests talk to a private D-Bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
melvanto_test_program(tst_platform_window_platform program)
target_link_libraries(${program} PRIVATE Qt6::DBus)
