# The plug-in fixtures kept in the tree (small plug-in folders).
target_compile_definitions(melvanto_test_support PRIVATE
  MELVANTO_PLUGIN_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/../fixtures/plugins")
