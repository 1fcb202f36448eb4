# The libraries of app/: one shared library per layer (app/CMakeLists.txt
# lists them in dependency order).
#
#   melvanto_library(<target>
#     [FILES <file>...]      only these files of the calling folder
#     [EXCLUDE <path>...]    without these files or folders ("name/") of it
#     [DEPENDS <target>...]  what the library may use (public: what its
#                            dependencies may use, its users may use too)
#     [EXCLUDE_FROM_ALL])
#
# Without FILES, every .cpp and .h below the calling folder belongs to the
# library, so a new file needs no build edit. A folder without sources yet
# gives an interface library with the same dependencies.
#
# Every library is linked with --no-undefined: a call into a library that is
# not among its dependencies (a layer reaching up) fails the link, naming the
# missing symbol. The libraries are shared, so each process-wide singleton
# (the log, the message table, the theme, the toast notifier) exists once in
# the program and in every test.
include(RerunMocOnNewFiles)

# A library compiles its sources a few at a time as one translation unit:
# most of a source's compile time is parsing and instantiating the same Qt,
# standard and JSON headers, which a batch then does once. File-local names
# therefore must differ between the sources of one library (a clash is a
# compile error, never a silent mix-up). MELVANTO_UNITY=OFF compiles each
# source alone, which rebuilds less after a one-file change.
option(MELVANTO_UNITY "Compile each library's sources in batches" ON)

function(melvanto_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EXCLUDE_FROM_ALL" "" "FILES;EXCLUDE;DEPENDS")
  if(arg_FILES)
    list(TRANSFORM arg_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  foreach(path ${arg_EXCLUDE})
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${path})
    if(path MATCHES "/$")
      string(LENGTH "${path}" length)
      foreach(source ${sources})
        string(SUBSTRING "${source}" 0 ${length} start)
        if(start STREQUAL path)
          list(REMOVE_ITEM sources ${source})
        endif()
      endforeach()
    else()
      list(REMOVE_ITEM sources ${path})
    endif()
  endforeach()

  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/app)
    target_link_libraries(${target} INTERFACE ${arg_DEPENDS})
    melvanto_library_reach(${target} "${arg_DEPENDS}")
    return()
  endif()

  if(arg_EXCLUDE_FROM_ALL)
    add_library(${target} SHARED EXCLUDE_FROM_ALL ${sources})
  else()
    add_library(${target} SHARED ${sources})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  target_link_libraries(${target} PUBLIC ${arg_DEPENDS})
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  # Calls between a library's own functions bind inside it at link time, so
  # at start the loader looks up only what comes from other libraries: its
  # symbol lookups are most of the time before main(). Data (the singletons
  # above) still binds once for the whole program.
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
  # The libraries sit beside the programs in build/bin and find each other there.
  set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN")
  melvanto_warnings(${target})
  melvanto_library_reach(${target} "${arg_DEPENDS}")
  get_target_property(reach ${target} MELVANTO_QT_REACH)
  melvanto_shared_precompiled_headers(${target} ${reach})
  melvanto_batched_sources(${target} 8)
  rerun_moc_when_sources_change(${target} "${sources}")
endfunction()

# melvanto_library_reach(<target> <depends>): records in the target's
# MELVANTO_QT_REACH how far up the Qt modules it reaches through what it
# depends on: 0 the core, 1 the GUI, 2 the widgets.
function(melvanto_library_reach target depends)
  set(reach 0)
  foreach(dependency ${depends})
    set(step 0)
    if(dependency STREQUAL Qt6::Widgets)
      set(step 2)
    elseif(dependency MATCHES "^Qt6::(Gui|Svg)$")
      set(step 1)
    elseif(TARGET ${dependency})
      get_target_property(step ${dependency} MELVANTO_QT_REACH)
    endif()
    if(step AND step GREATER reach)
      set(reach ${step})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES MELVANTO_QT_REACH ${reach})
endfunction()

# melvanto_batched_sources(<target> <size>): with MELVANTO_UNITY, compile the
# target's sources <size> at a time as one translation unit (0: all at once).
function(melvanto_batched_sources target size)
  if(MELVANTO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
    # Inside a batch every source counts as included, and GCC then warns of
    # each coroutine frame that holds a file-local type.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()
