# The platform layer's tests talk to a private D-Bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
melvanto_test_program(tst_platform_window_platform program)
target_link_libraries(${program} PRIVATE Qt6::DBus)

# The stop request test runs a small program of its own.
add_executable(stop_request_probe ${CMAKE_CURRENT_LIST_DIR}/stop_request_probe.cpp)
target_link_libraries(stop_request_probe PRIVATE mlv_platform)
melvanto_warnings(stop_request_probe)
melvanto_test_program(tst_platform_termination_signals program)
add_dependencies(${program} stop_request_probe)
