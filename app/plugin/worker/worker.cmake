# melvanto-plugin: the worker process of one plug-in (QtCore and QtNetwork
# only). It is built from this folder and the few non-GUI files of the
# application that a worker needs, compiled again for it rather than linked
# from the application library, which pulls in the widget stack.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
if(NOT DEFINED MELVANTO_L10N_OUTPUTS)
  message(FATAL_ERROR "the message tables must be set up before the plug-in worker")
endif()
set(MELVANTO_APP_DIR ${CMAKE_CURRENT_LIST_DIR}/../..)
file(GLOB MELVANTO_WORKER_OWN CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h ${CMAKE_CURRENT_LIST_DIR}/*.qrc)
set(MELVANTO_WORKER_SHARED
  core/async.cpp core/errors.cpp core/files.cpp core/json.cpp core/lenient.cpp
  l10n/app_locale.cpp l10n/app_localizations.cpp l10n/formatting.cpp l10n/l10n.cpp
  music/models.cpp net/proxy.cpp platform/program_lookup_linux.cpp
  plugin/frame_channel.cpp plugin/plugin_locale.cpp plugin/plugin_manifest.cpp plugin/plugin_process.cpp
  plugin/program_rules.cpp plugin/qjs.cpp plugin/worker_protocol.cpp)
list(TRANSFORM MELVANTO_WORKER_SHARED PREPEND ${MELVANTO_APP_DIR}/)

add_executable(melvanto-plugin ${MELVANTO_WORKER_OWN} ${MELVANTO_WORKER_SHARED} ${MELVANTO_L10N_OUTPUTS}
  ${MELVANTO_APP_DIR}/plugin/frame_channel.h)
target_include_directories(melvanto-plugin PRIVATE ${MELVANTO_APP_DIR} ${MELVANTO_GENERATED_DIR})
target_link_libraries(melvanto-plugin PRIVATE
  Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network nlohmann_json::nlohmann_json PkgConfig::ICU OpenSSL::Crypto)
set_target_properties(melvanto-plugin PROPERTIES AUTORCC ON)
# Building the application builds its worker, so the program and the tests find it.
add_dependencies(melvanto_app melvanto-plugin mlv_qjs)
add_dependencies(melvanto-plugin mlv_qjs)
melvanto_warnings(melvanto-plugin)
