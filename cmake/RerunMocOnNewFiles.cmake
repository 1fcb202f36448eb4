# With Ninja, moc is not rerun when a glob finds a new header, and the link
# then misses its meta-object code. When the list of a target's sources
# changed since the last configure, drop the target's moc timestamp so the
# next build runs moc again.
function(rerun_moc_when_sources_change target sources)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(current "${sources}")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
    if(NOT previous STREQUAL current)
      file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
  endif()
  file(WRITE ${list_file} "${current}")
endfunction()
