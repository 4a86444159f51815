# Warning flags for the project's own targets; third-party code builds without them.
function(marovela_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports impossible overlaps inside libstdc++'s string concatenation
    # at -O3 (its bug 105329); the warning says nothing about our code there.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(MAROVELA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
option(MAROVELA_WERROR "Treat warnings as errors" ON)
