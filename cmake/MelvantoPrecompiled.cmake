# Precompiled headers: the common Qt, standard and JSON headers
# (cmake/precompiled.h) are parsed once instead of once per source. Which of
# them a library sees depends only on how far up the Qt modules it reaches,
# so the libraries of one reach share one precompiled header (each is some
# 190 MB on disk and ten seconds of compiling). The test programs share the
# one of the test support library, whose flags they have.
#
#   MELVANTO_PCH  precompile (on by default; off checks that every source
#                 includes what it uses)
option(MELVANTO_PCH "Precompile the headers most sources include" ON)

#   melvanto_precompiled_headers(<target> [<header>...])
#     the common headers, and the target's own most included ones after them
function(melvanto_precompiled_headers target)
  if(MELVANTO_PCH)
    foreach(header ${PROJECT_SOURCE_DIR}/cmake/precompiled.h ${ARGN})
      target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
  endif()
endfunction()

function(melvanto_reuse_precompiled_headers target from)
  if(MELVANTO_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# The precompiled header of one reach (0 the core, 1 the GUI, 2 the widgets)
# is made by a target of its own: GCC refuses a header precompiled with a
# macro its user lacks, and every library defines its own export macro.
function(melvanto_shared_precompiled_headers target reach)
  if(NOT MELVANTO_PCH)
    return()
  endif()
  set(owner melvanto_precompiled_headers_${reach})
  if(NOT TARGET ${owner})
    set(source ${PROJECT_BINARY_DIR}/melvanto_precompiled_headers.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Only the precompiled header of the target is wanted.\n")
    add_library(${owner} OBJECT ${source})
    set(modules Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
    if(reach GREATER_EQUAL 1)
      list(APPEND modules Qt6::Gui)
    endif()
    if(reach GREATER_EQUAL 2)
      list(APPEND modules Qt6::Widgets)
    endif()
    target_link_libraries(${owner} PRIVATE ${modules})
    set_target_properties(${owner} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    melvanto_warnings(${owner})
    melvanto_precompiled_headers(${owner})
  endif()
  melvanto_reuse_precompiled_headers(${target} ${owner})
endfunction()
