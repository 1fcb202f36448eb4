# The plug-in fixtures kept in the tree (small plug-in folders). Only the file
# that copies them needs their place (the test programs share the support
# library's precompiled header, so its flags stay theirs).
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/../support/plugin_fixture.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS MELVANTO_PLUGIN_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/../fixtures/plugins")
