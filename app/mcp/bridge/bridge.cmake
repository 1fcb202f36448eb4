# mlv_mcp_bridge: the stdio bridge that MCP clients start from the settings'
# stdio snippet. It carries messages between standard input and output and the
# endpoint on 127.0.0.1 (QtCore and QtNetwork only; of ours it links core). It
# goes to bin/ inside the program's folder, the place the snippet names.
file(GLOB MELVANTO_MCP_BRIDGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
add_executable(mlv_mcp_bridge ${MELVANTO_MCP_BRIDGE_SOURCES})
target_link_libraries(mlv_mcp_bridge PRIVATE mlv_core Qt6::Network QCoro6::Network)
set_target_properties(mlv_mcp_bridge PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/bin
  BUILD_RPATH "$ORIGIN/..")
melvanto_warnings(mlv_mcp_bridge)
rerun_moc_when_sources_change(mlv_mcp_bridge "${MELVANTO_MCP_BRIDGE_SOURCES}")
# Building the endpoint builds the bridge its snippet names.
add_dependencies(mlv_mcp mlv_mcp_bridge)
