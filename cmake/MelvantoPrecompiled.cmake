# Precompiled headers: each library parses the common Qt, standard and JSON
# headers (cmake/precompiled.h) once instead of once per source. The test
# programs share the one of the test support library, whose flags they have.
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
