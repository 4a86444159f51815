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
# Warnings stop the build only in the presets that CI builds (linux-asan,
# linux-tsan, windows), where a new one is seen at once. The optimised presets
# (linux, bench) report them and go on: GCC's flow warnings at -O2 and above
# include false alarms that must not keep a user from building a preset.
option(MAROVELA_WERROR "Treat warnings as errors" OFF)
