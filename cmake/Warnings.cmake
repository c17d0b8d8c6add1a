# Compiler warnings, set per target with ulvaro_warnings(<target>).
#
# Every target gets -Wall -Wextra. The stricter set (-Wshadow -Wconversion -Wpedantic)
# is on for every target except those called with STRICT_SWITCH ULVARO_STRICT_ENGINE_JOBS,
# i.e. engine/ and jobs/, which get it only when that variable is ON.
option(ULVARO_STRICT_ENGINE_JOBS "Build engine/ and jobs/ with the strict warnings too" OFF)
option(ULVARO_WERROR "Treat compiler warnings as errors" OFF)

set(ULVARO_BASE_WARNINGS -Wall -Wextra)
set(ULVARO_STRICT_WARNINGS -Wshadow -Wconversion -Wpedantic)

function(ulvaro_warnings target)
  cmake_parse_arguments(arg "" "STRICT_SWITCH" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${ULVARO_BASE_WARNINGS})
  if(NOT arg_STRICT_SWITCH OR "${${arg_STRICT_SWITCH}}")
    target_compile_options(${target} PRIVATE ${ULVARO_STRICT_WARNINGS})
  endif()
  if(ULVARO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
