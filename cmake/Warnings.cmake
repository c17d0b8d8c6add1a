# Compiler warnings, set per target with ulvaro_warnings(<target>).
#
# Every target gets -Wall -Wextra -Wshadow -Wconversion -Wpedantic.
option(ULVARO_WERROR "Treat compiler warnings as errors" OFF)

set(ULVARO_BASE_WARNINGS -Wall -Wextra)
set(ULVARO_STRICT_WARNINGS -Wshadow -Wconversion -Wpedantic)

function(ulvaro_warnings target)
  target_compile_options(${target} PRIVATE ${ULVARO_BASE_WARNINGS} ${ULVARO_STRICT_WARNINGS})
  if(ULVARO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
