# Installs the npm packages of the SDK client test into the build folder.
# Run by the build as `cmake -P`, with:
#   SOURCE_DIR   this folder (package.json, package-lock.json, client.mjs)
#   INSTALL_DIR  where the script and its node_modules go
#   FETCH_DIR    where the pinned SDK tarball is kept
#   MODULE_DIR   the repository's cmake/ folder
#   STAMP        written once the install is complete
#   PACKAGE, VERSION, INTEGRITY  the pinned SDK
#
# The SDK tarball must match the pin here and the registry's answer, the lock
# file must pin the same version and integrity, and `npm ci` checks every
# package it installs against the lock. No install script runs.
#
# A failure (no npm, no network, a changed package) never stops the build: it
# is written to install-error.txt beside the script, where the test reports
# it, and the next build tries again.

cmake_minimum_required(VERSION 3.25)
include(${MODULE_DIR}/NpmPackages.cmake)

set(error_file "${INSTALL_DIR}/install-error.txt")
set(npm_args --fetch-retries=1 --fetch-retry-mintimeout=2000 --fetch-retry-maxtimeout=10000 --no-audit --no-fund)

function(install_sdk_client error_var)
  set(${error_var} "" PARENT_SCOPE)
  file(MAKE_DIRECTORY "${INSTALL_DIR}")
  file(COPY_FILE "${SOURCE_DIR}/client.mjs" "${INSTALL_DIR}/client.mjs" ONLY_IF_DIFFERENT)

  # The lock must install exactly the pinned SDK.
  file(READ "${SOURCE_DIR}/package-lock.json" lock)
  string(JSON locked_version ERROR_VARIABLE json_error GET "${lock}" packages "node_modules/${PACKAGE}" version)
  string(JSON locked_integrity ERROR_VARIABLE json_error GET "${lock}" packages "node_modules/${PACKAGE}" integrity)
  if(NOT locked_version STREQUAL VERSION OR NOT locked_integrity STREQUAL INTEGRITY)
    set(${error_var} "package-lock.json locks ${PACKAGE} ${locked_version} (${locked_integrity}), "
                     "the build pins ${VERSION} (${INTEGRITY})" PARENT_SCOPE)
    return()
  endif()

  file(SHA256 "${SOURCE_DIR}/package.json" manifest_digest)
  file(SHA256 "${SOURCE_DIR}/package-lock.json" lock_digest)
  set(wanted "${PACKAGE}@${VERSION} ${INTEGRITY}\n${manifest_digest}\n${lock_digest}\n")
  set(installed_manifest "${INSTALL_DIR}/node_modules/${PACKAGE}/package.json")
  if(EXISTS "${STAMP}" AND EXISTS "${installed_manifest}")
    file(READ "${STAMP}" installed)
    if(installed STREQUAL wanted)
      file(TOUCH "${STAMP}")
      return()
    endif()
  endif()
  file(REMOVE "${STAMP}")

  find_program(NPM_EXECUTABLE npm)
  if(NOT NPM_EXECUTABLE)
    set(${error_var} "npm is not installed (Debian's package npm)" PARENT_SCOPE)
    return()
  endif()
  npm_fetch_package("${PACKAGE}" "${VERSION}" "${INTEGRITY}" "${FETCH_DIR}" tarball fetch_error NPM_ARGS ${npm_args})
  if(fetch_error)
    set(${error_var} "${fetch_error}" PARENT_SCOPE)
    return()
  endif()

  file(COPY_FILE "${SOURCE_DIR}/package.json" "${INSTALL_DIR}/package.json" ONLY_IF_DIFFERENT)
  file(COPY_FILE "${SOURCE_DIR}/package-lock.json" "${INSTALL_DIR}/package-lock.json" ONLY_IF_DIFFERENT)
  message(STATUS "Installing the npm packages of the MCP SDK client test (npm ci)")
  execute_process(
    COMMAND ${NPM_EXECUTABLE} ci --ignore-scripts --prefer-offline ${npm_args}
    WORKING_DIRECTORY "${INSTALL_DIR}"
    OUTPUT_VARIABLE npm_output
    ERROR_VARIABLE npm_output
    RESULT_VARIABLE npm_result)
  if(NOT npm_result EQUAL 0)
    set(${error_var} "npm ci failed in ${INSTALL_DIR}:\n${npm_output}" PARENT_SCOPE)
    return()
  endif()

  # What npm installed is the package whose tarball was checked above.
  file(READ "${installed_manifest}" manifest)
  string(JSON installed_version ERROR_VARIABLE json_error GET "${manifest}" version)
  if(NOT installed_version STREQUAL VERSION)
    set(${error_var} "npm ci installed ${PACKAGE} ${installed_version} instead of ${VERSION}" PARENT_SCOPE)
    return()
  endif()
  file(WRITE "${STAMP}" "${wanted}")
endfunction()

install_sdk_client(error)
if(error)
  file(WRITE "${error_file}" "${error}\n")
  message(WARNING "The MCP SDK client test cannot run: ${error}")
else()
  file(REMOVE "${error_file}")
endif()
