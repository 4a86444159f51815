# Unity builds: the CI presets compile each target's sources in batches, one
# compiler run per batch, so that the heavy headers (Dear ImGui, the JSON library,
# GoogleTest) are parsed once per batch instead of once per file. The batches
# follow the sources' order, so a file added, removed or renamed moves every later
# boundary. Any grouping compiles because every batched target's sources compile
# together as one file too, in the presets with MAROVELA_BATCH_CHECK (below).
option(MAROVELA_UNITY_BUILD "Compile each target's sources in batches" OFF)
set(MAROVELA_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch in a unity build")
option(MAROVELA_BATCH_CHECK "Compile each batched target's sources together as one file, to check that any batch of them compiles" ON)
function(marovela_unity target)
  if(MAROVELA_BATCH_CHECK)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL marovela_batch_check [[${target}]])")
  endif()
  if(WIN32)
    # <windows.h> without its rarely used parts, the old Winsock header among them,
    # which clashes with the <winsock2.h> of a later source in the same batch.
    target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN)
  endif()
  if(MAROVELA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MAROVELA_UNITY_BATCH_SIZE})
  endif()
endfunction()

# Compiles sources of a target each on its own in a unity build: for a source that
# can share no batch whatever its names, such as one that compiles its own copy of
# a single-header library. Paths are relative to the calling folder; one that is
# not among the target's sources stops the configuration.
function(marovela_compile_alone target)
  get_target_property(sources ${target} SOURCES)
  foreach(file IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    if(NOT file IN_LIST sources)
      message(FATAL_ERROR "marovela_compile_alone: ${file} is not a source of ${target}")
    endif()
    set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# The check that a batched target's sources can share batches in any grouping:
# once the target's folder has added its sources (deferred to the end of that
# folder), the target gets a target <target>_batch_check that compiles a file
# including all its sources that go into batches, in their order, so every pair
# of them meets and every macro one leaves defined reaches the sources after it,
# as in any batch. It compiles with the target's own include folders,
# definitions, options and libraries, its precompiled headers included first,
# and warnings as errors, as the batches of the CI presets compile; a clash fails
# it with the compiler's message, which names both files. The compiler only
# checks the file (-fsyntax-only, through cmake/compile_syntax_only.sh, which
# leaves an empty object for the build to date it by), and its dependency file
# makes an edited header or source run it again; the compiler cache keeps its
# result like any object's.
set(MAROVELA_BATCH_CHECK_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/compile_syntax_only.sh)
function(marovela_batch_check target)
  set(launcher sh ${MAROVELA_BATCH_CHECK_LAUNCHER} ${CMAKE_CXX_COMPILER_LAUNCHER})
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  string(CONCAT content "// Written by the build (cmake/Batches.cmake): the sources of ${target} that go\n"
                "// into batches, in their order, compiled together to check that any batch compiles.\n")
  get_target_property(headers ${target} PRECOMPILE_HEADERS)
  foreach(header IN LISTS headers)
    if(header MATCHES "^<.*>$")
      string(APPEND content "#include ${header}\n")
    elseif(header)
      string(APPEND content "#include \"${header}\"\n")
    endif()
  endforeach()
  set(batched 0)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_source_file_property(alone ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT alone)
      string(APPEND content "#include \"${path}\"\n")
      math(EXPR batched "${batched} + 1")
    endif()
  endforeach()
  if(batched LESS 2)
    return()
  endif()
  # Written only when it changes, so configuring again runs no check.
  set(file ${CMAKE_BINARY_DIR}/batch_check/${target}.cpp)
  file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
  set(check ${target}_batch_check)
  add_library(${check} OBJECT ${file})
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES)
    get_target_property(value ${target} ${property})
    if(value)
      set_property(TARGET ${check} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(libraries)
    target_link_libraries(${check} PRIVATE ${libraries})
  endif()
  target_compile_options(${check} PRIVATE -fsyntax-only -Werror)
  set_target_properties(${check} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
endfunction()
