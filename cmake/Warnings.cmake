# Warning flags for the project's own targets; third-party code builds without them.
function(marovela_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(MAROVELA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
option(MAROVELA_WERROR "Treat warnings as errors" ON)
