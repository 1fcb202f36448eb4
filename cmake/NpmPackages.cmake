# Fetching pinned npm packages and checking their integrity.
#
# A package is only downloaded with `npm pack`, which runs no install script.
# The tarball must match the Subresource Integrity value pinned by the caller
# and, when it is downloaded, the value the registry reports for it, so a
# changed package or registry answer is caught.
#
# Works in a configure step and in a script run with `cmake -P`.

# Turns a Subresource Integrity value "sha512-<base64>" into lower-case hex,
# the form file(SHA512) reports. Sets out_var to "" when the value is not one.
function(npm_integrity_to_hex sri out_var)
  set(${out_var} "" PARENT_SCOPE)
  if(NOT sri MATCHES "^sha512-([A-Za-z0-9+/]+=*)$")
    return()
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

# Sets out_var to TRUE when the file exists and its SHA-512 is the one of the
# integrity value.
function(npm_file_matches_integrity file sri out_var)
  set(${out_var} FALSE PARENT_SCOPE)
  npm_integrity_to_hex("${sri}" expected)
  if(expected STREQUAL "" OR NOT EXISTS "${file}")
    return()
  endif()
  file(SHA512 "${file}" actual)
  if(actual STREQUAL expected)
    set(${out_var} TRUE PARENT_SCOPE)
  endif()
endfunction()

# The file name `npm pack` gives a package's tarball ("@scope/name" becomes
# "scope-name").
function(npm_tarball_name name version out_var)
  string(REGEX REPLACE "^@" "" flat "${name}")
  string(REPLACE "/" "-" flat "${flat}")
  set(${out_var} "${flat}-${version}.tgz" PARENT_SCOPE)
endfunction()

# npm_fetch_package(<name> <version> <integrity> <destination> <tarball_var> <error_var>
#                   [NPM_ARGS <arg>...])
#
# Makes sure <destination> holds the package's tarball matching <integrity>:
# one that is already there and matches is kept; otherwise it is fetched with
# `npm pack`. Sets <tarball_var> to the tarball's path and <error_var> to ""
# on success, or to a text that says what went wrong (and leaves no tarball).
# NPM_ARGS are passed to every npm call (time-outs, retries).
function(npm_fetch_package name version integrity destination tarball_var error_var)
  cmake_parse_arguments(PARSE_ARGV 6 arg "" "" "NPM_ARGS")
  npm_tarball_name("${name}" "${version}" tarball_name)
  set(tarball "${destination}/${tarball_name}")
  set(package_ref "${name}@${version}")
  set(${tarball_var} "${tarball}" PARENT_SCOPE)
  set(${error_var} "" PARENT_SCOPE)

  npm_integrity_to_hex("${integrity}" expected)
  if(expected STREQUAL "")
    set(${error_var} "Not a sha512 integrity value for ${package_ref}: ${integrity}" PARENT_SCOPE)
    return()
  endif()

  npm_file_matches_integrity("${tarball}" "${integrity}" matches)
  if(matches)
    return()
  endif()
  if(EXISTS "${tarball}")
    message(STATUS "${package_ref}: the fetched package does not match its pin; fetching it again")
    file(REMOVE "${tarball}")
  endif()

  find_program(NPM_EXECUTABLE npm)
  if(NOT NPM_EXECUTABLE)
    set(${error_var} "npm is not installed, so ${package_ref} cannot be fetched" PARENT_SCOPE)
    return()
  endif()
  file(MAKE_DIRECTORY "${destination}")

  execute_process(
    COMMAND ${NPM_EXECUTABLE} view ${package_ref} dist.integrity ${arg_NPM_ARGS}
    OUTPUT_VARIABLE registry_integrity
    RESULT_VARIABLE npm_result
    ERROR_VARIABLE npm_error
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT npm_result EQUAL 0)
    set(${error_var} "npm view ${package_ref} failed: ${npm_error}" PARENT_SCOPE)
    return()
  endif()
  if(NOT registry_integrity STREQUAL integrity)
    set(${error_var} "The registry reports integrity '${registry_integrity}' for ${package_ref}, the build pins '${integrity}'"
        PARENT_SCOPE)
    return()
  endif()

  message(STATUS "Fetching ${package_ref} with npm pack")
  execute_process(
    COMMAND ${NPM_EXECUTABLE} pack ${package_ref} --ignore-scripts --pack-destination "${destination}" ${arg_NPM_ARGS}
    WORKING_DIRECTORY "${destination}"
    OUTPUT_QUIET
    RESULT_VARIABLE npm_result
    ERROR_VARIABLE npm_error)
  if(NOT npm_result EQUAL 0 OR NOT EXISTS "${tarball}")
    file(REMOVE "${tarball}")
    set(${error_var} "npm pack ${package_ref} failed: ${npm_error}" PARENT_SCOPE)
    return()
  endif()

  npm_file_matches_integrity("${tarball}" "${integrity}" matches)
  if(NOT matches)
    file(REMOVE "${tarball}")
    set(${error_var} "The downloaded ${package_ref} does not match the pinned integrity" PARENT_SCOPE)
  endif()
endfunction()
