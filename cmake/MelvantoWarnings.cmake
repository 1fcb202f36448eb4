# Warnings are set per target, for our own sources only: third-party sources
# (the script engine's) are built as they come.
#
#   MELVANTO_WERROR    turn our warnings into errors (CI sets it)
#   MELVANTO_SANITIZE  build everything with AddressSanitizer and
#                      UndefinedBehaviorSanitizer (a separate build folder)
option(MELVANTO_WERROR "Treat warnings in our own sources as errors" OFF)
option(MELVANTO_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)

set(MELVANTO_CXX_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wnon-virtual-dtor -Woverloaded-virtual)
set(MELVANTO_C_WARNINGS -Wall -Wextra -Wno-unused-parameter)

function(melvanto_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${MELVANTO_CXX_WARNINGS}>
    $<$<COMPILE_LANGUAGE:C>:${MELVANTO_C_WARNINGS}>)
  if(MELVANTO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(MELVANTO_SANITIZE)
  # Every target, so a library and the program that loads it agree.
  # Line tables are all a report needs, and -O1 is what the sanitizers are
  # tuned for: both build far faster than the full debug information at -O2.
  add_compile_options(-O1 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
