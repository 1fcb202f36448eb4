# melvanto-plugin: the worker process of one plug-in (QtCore and QtNetwork
# only). It is built from this folder and links the libraries of the program
# that hold no views: core, l10n, music, net, the program lookup and the
# plug-in side it shares with the program (mlv_plugin_base).
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
file(GLOB MELVANTO_WORKER_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h ${CMAKE_CURRENT_LIST_DIR}/*.qrc)
add_executable(melvanto-plugin ${MELVANTO_WORKER_SOURCES})
target_link_libraries(melvanto-plugin PRIVATE mlv_plugin_base OpenSSL::Crypto)
set_target_properties(melvanto-plugin PROPERTIES AUTORCC ON BUILD_RPATH "$ORIGIN")
melvanto_warnings(melvanto-plugin)
rerun_moc_when_sources_change(melvanto-plugin "${MELVANTO_WORKER_SOURCES}")
# The program's side starts the worker and loads the engine library from the
# program's folder: building it builds both, so the program and the tests
# find them.
add_dependencies(melvanto-plugin mlv_qjs)
add_dependencies(mlv_plugin melvanto-plugin mlv_qjs)
