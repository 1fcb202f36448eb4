# Fetches a pinned npm package into the build folder at configure time.
#
# The package is only downloaded (npm pack runs no install script). The
# tarball must match the integrity pinned by the caller and, when it is
# downloaded, the value the registry reports for it, so a changed package or
# registry answer stops the build. A tarball fetched before is checked against
# the pin again and fetched anew when it differs.
#
#   melvanto_npm_tarball(<out_var> PACKAGE <name> VERSION <version> INTEGRITY <sha512-...>)
#
# sets <out_var> to the tarball's path and <out_var>_DIR to its folder
# (${CMAKE_BINARY_DIR}/_npm/<name>-<version>, "@" and "/" of a scoped name
# replaced).
include_guard(GLOBAL)

# Turns a Subresource Integrity value "sha512-<base64>" into lower-case hex,
# the form file(SHA512) reports.
function(melvanto_sri_to_hex sri out_var)
  if(NOT sri MATCHES "^sha512-([A-Za-z0-9+/]+=*)$")
    message(FATAL_ERROR "Not a sha512 integrity value: ${sri}")
  endif()
  set(digits ${CMAKE_MATCH_1})
  string(REGEX REPLACE "=+$" "" digits "${digits}")
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  set(hex_digits "0123456789abcdef")
  string(LENGTH "${digits}" count)
  math(EXPR last "${count} - 1")
  set(buffer 0)
  set(bits 0)
  set(hex "")
  foreach(i RANGE ${last})
    string(SUBSTRING "${digits}" ${i} 1 digit)
    string(FIND "${alphabet}" "${digit}" value)
    math(EXPR buffer "((${buffer} << 6) | ${value}) & 65535")
    math(EXPR bits "${bits} + 6")
    if(bits GREATER_EQUAL 8)
      math(EXPR bits "${bits} - 8")
      math(EXPR byte "(${buffer} >> ${bits}) & 255")
      math(EXPR high "${byte} >> 4")
      math(EXPR low "${byte} & 15")
      string(SUBSTRING "${hex_digits}" ${high} 1 high_digit)
      string(SUBSTRING "${hex_digits}" ${low} 1 low_digit)
      string(APPEND hex "${high_digit}${low_digit}")
    endif()
  endforeach()
  set(${out_var} "${hex}" PARENT_SCOPE)
endfunction()

function(_melvanto_tarball_matches tarball integrity out_var)
  melvanto_sri_to_hex("${integrity}" expected)
  file(SHA512 "${tarball}" actual)
  if(actual STREQUAL expected)
    set(${out_var} TRUE PARENT_SCOPE)
  else()
    set(${out_var} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(melvanto_npm_tarball out_var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PACKAGE;VERSION;INTEGRITY" "")
  if(NOT arg_PACKAGE OR NOT arg_VERSION OR NOT arg_INTEGRITY)
    message(FATAL_ERROR "melvanto_npm_tarball needs PACKAGE, VERSION and INTEGRITY")
  endif()
  # npm names a scoped package's tarball "<scope>-<name>-<version>.tgz".
  string(REGEX REPLACE "^@" "" flat_name "${arg_PACKAGE}")
  string(REPLACE "/" "-" flat_name "${flat_name}")
  set(fetch_dir ${CMAKE_BINARY_DIR}/_npm/${flat_name}-${arg_VERSION})
  set(tarball ${fetch_dir}/${flat_name}-${arg_VERSION}.tgz)
  set(package_ref ${arg_PACKAGE}@${arg_VERSION})

  if(EXISTS "${tarball}")
    _melvanto_tarball_matches("${tarball}" "${arg_INTEGRITY}" matches)
    if(NOT matches)
      message(STATUS "npm: the fetched ${package_ref} does not match its pin; fetching it again")
      file(REMOVE_RECURSE "${fetch_dir}")
    endif()
  endif()

  if(NOT EXISTS "${tarball}")
    find_program(NPM_EXECUTABLE npm REQUIRED)
    file(MAKE_DIRECTORY "${fetch_dir}")
    execute_process(
      COMMAND ${NPM_EXECUTABLE} view ${package_ref} dist.integrity
      OUTPUT_VARIABLE registry_integrity
      RESULT_VARIABLE npm_result
      ERROR_VARIABLE npm_error
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT npm_result EQUAL 0)
      message(FATAL_ERROR "npm view ${package_ref} failed: ${npm_error}")
    endif()
    if(NOT registry_integrity STREQUAL arg_INTEGRITY)
      message(FATAL_ERROR "The registry reports integrity '${registry_integrity}' for ${package_ref}, "
                          "the build pins '${arg_INTEGRITY}'")
    endif()

    message(STATUS "npm: fetching ${package_ref} with npm pack")
    execute_process(
      COMMAND ${NPM_EXECUTABLE} pack ${package_ref} --ignore-scripts --pack-destination "${fetch_dir}"
      WORKING_DIRECTORY "${fetch_dir}"
      OUTPUT_QUIET
      RESULT_VARIABLE npm_result
      ERROR_VARIABLE npm_error)
    if(NOT npm_result EQUAL 0 OR NOT EXISTS "${tarball}")
      file(REMOVE_RECURSE "${fetch_dir}")
      message(FATAL_ERROR "npm pack ${package_ref} failed: ${npm_error}")
    endif()

    _melvanto_tarball_matches("${tarball}" "${arg_INTEGRITY}" matches)
    if(NOT matches)
      file(REMOVE_RECURSE "${fetch_dir}")
      message(FATAL_ERROR "The downloaded ${package_ref} does not match the pinned integrity")
    endif()
  endif()

  set(${out_var} "${tarball}" PARENT_SCOPE)
  set(${out_var}_DIR "${fetch_dir}" PARENT_SCOPE)
endfunction()
