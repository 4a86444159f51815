# One library per top folder of src/. Sources are found by globbing, so adding a
# file needs no edit here; the platform library picks its posix/ or windows/ half.
set(MAROVELA_OS_DIR posix)
if(WIN32)
  set(MAROVELA_OS_DIR windows)
endif()

# Unity builds: the CI presets compile each target's sources in batches, one
# compiler run per batch, so that the heavy headers (Dear ImGui, the JSON library,
# GoogleTest) are parsed once per batch instead of once per file. The batches
# follow the sources' order, so a file added, removed or renamed moves every later
# boundary; any grouping compiles because no two sources of a target share a
# file-local name, which every preset checks before it compiles the target.
option(MAROVELA_UNITY_BUILD "Compile each target's sources in batches" OFF)
set(MAROVELA_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch in a unity build")
find_program(MAROVELA_PYTHON python3 REQUIRED)
set_property(GLOBAL PROPERTY MAROVELA_BATCHED_TARGETS "")
function(marovela_unity target)
  set_property(GLOBAL APPEND PROPERTY MAROVELA_BATCHED_TARGETS ${target})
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

# Once every folder has added its sources (deferred to the end of the top folder):
# a check of each batched target's file-local names (cmake/check_batch_names.py),
# which the target's compilation waits for. It reads the list of the target's
# sources written here, and runs again when that list or a source changes.
function(marovela_check_batch_names)
  get_property(targets GLOBAL PROPERTY MAROVELA_BATCHED_TARGETS)
  set(script ${PROJECT_SOURCE_DIR}/cmake/check_batch_names.py)
  set(windows)
  if(WIN32)
    set(windows --windows)
  endif()
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(batched)
    set(alone)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
        continue()
      endif()
      get_source_file_property(skip ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      if(skip)
        list(APPEND alone ${path})
      else()
        list(APPEND batched ${path})
      endif()
    endforeach()
    list(JOIN batched "\n" batched_lines)
    list(JOIN alone "\n" alone_lines)
    set(list ${CMAKE_BINARY_DIR}/batch_names/${target}.txt)
    set(stamp ${CMAKE_BINARY_DIR}/batch_names/${target}.checked)
    file(GENERATE OUTPUT ${list} CONTENT "[target] ${target}
[base] ${dir}
[defines]
$<JOIN:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,\n>
[includes]
$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,\n>
[sources]
${batched_lines}
[alone]
${alone_lines}
")
    add_custom_command(OUTPUT ${stamp}
                       COMMAND ${MAROVELA_PYTHON} -B ${script} --list ${list} --root ${PROJECT_SOURCE_DIR}
                               --stamp ${stamp} ${windows}
                       DEPENDS ${script} ${list} ${batched}
                       COMMENT "Checking that the sources of ${target} can share batches"
                       VERBATIM)
    add_custom_target(${target}_batch_names DEPENDS ${stamp})
    add_dependencies(${target} ${target}_batch_names)
  endforeach()
endfunction()
cmake_language(DEFER CALL marovela_check_batch_names)

function(marovela_library name)
  set(dir ${PROJECT_SOURCE_DIR}/src/${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/(posix|windows)/|/main\\.cpp$")
  file(GLOB_RECURSE os_sources CONFIGURE_DEPENDS ${dir}/${MAROVELA_OS_DIR}/*.cpp)
  list(APPEND sources ${os_sources})
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  marovela_warnings(${name})
  marovela_unity(${name})
endfunction()
