# tst_mcp_sdk_client runs the official MCP TypeScript SDK client (node) against
# the server. Its npm packages are installed at build time into the build
# folder from the committed lock file; the SDK itself is pinned here and
# checked against this integrity. A failed install does not stop the build:
# the test then fails with the reason (see sdk_client/install.cmake).
set(MCP_SDK_NPM_PACKAGE "@modelcontextprotocol/sdk")
set(MCP_SDK_NPM_VERSION 1.32.2)
set(MCP_SDK_NPM_INTEGRITY
    "sha512-SWsVtH/0vULSQStoZ6xxH2K09Li8fXYTMC64ZeogCdpZ3XSi1eCPOByV1OpuJxuI3OcmHhosDWYyii07tpPsLw==")

set(mcp_sdk_client_source ${CMAKE_CURRENT_LIST_DIR}/sdk_client)
set(mcp_sdk_client_dir ${CMAKE_BINARY_DIR}/mcp_sdk_client)
set(mcp_sdk_client_stamp ${mcp_sdk_client_dir}/node_modules/.melvanto-installed)
add_custom_command(
  OUTPUT ${mcp_sdk_client_stamp}
  COMMAND ${CMAKE_COMMAND}
          -DSOURCE_DIR=${mcp_sdk_client_source}
          -DINSTALL_DIR=${mcp_sdk_client_dir}
          -DFETCH_DIR=${CMAKE_BINARY_DIR}/_npm/mcp-sdk-${MCP_SDK_NPM_VERSION}
          -DMODULE_DIR=${CMAKE_SOURCE_DIR}/cmake
          -DSTAMP=${mcp_sdk_client_stamp}
          -DPACKAGE=${MCP_SDK_NPM_PACKAGE}
          -DVERSION=${MCP_SDK_NPM_VERSION}
          -DINTEGRITY=${MCP_SDK_NPM_INTEGRITY}
          -P ${mcp_sdk_client_source}/install.cmake
  DEPENDS ${mcp_sdk_client_source}/package.json ${mcp_sdk_client_source}/package-lock.json
          ${mcp_sdk_client_source}/client.mjs ${mcp_sdk_client_source}/install.cmake
          ${CMAKE_SOURCE_DIR}/cmake/NpmPackages.cmake
  COMMENT "Installing the npm packages of the MCP SDK client test"
  VERBATIM)
add_custom_target(mcp_sdk_client_packages DEPENDS ${mcp_sdk_client_stamp})
foreach(sdk_test tst_mcp_sdk_client tst_mcp_bridge)
  melvanto_test_program(${sdk_test} program)
  add_dependencies(${program} mcp_sdk_client_packages)
  target_compile_definitions(${program} PRIVATE MELVANTO_MCP_SDK_CLIENT_DIR="${mcp_sdk_client_dir}")
endforeach()
# tst_mcp_bridge runs the stdio bridge program the settings' snippet names.
melvanto_test_program(tst_mcp_bridge program)
add_dependencies(${program} mlv_mcp_bridge)
