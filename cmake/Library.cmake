# One library per top folder of src/. Sources are found by globbing, so adding a
# file needs no edit here; the platform library picks its posix/ or windows/ half.
set(MAROVELA_OS_DIR posix)
if(WIN32)
  set(MAROVELA_OS_DIR windows)
endif()

# Unity builds: the CI presets compile each target's sources in batches, one
# compiler run per batch, so that the heavy headers (Dear ImGui, the JSON library,
# GoogleTest) are parsed once per batch instead of once per file. A file that can't
# share a batch with the others is marked SKIP_UNITY_BUILD_INCLUSION.
option(MAROVELA_UNITY_BUILD "Compile each target's sources in batches" OFF)
set(MAROVELA_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch in a unity build")
# Files whose file-local names (helpers of an anonymous namespace) are the same as
# another file's of the same target, compiled each on its own.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity_alone.txt MAROVELA_UNITY_ALONE REGEX "^[^#]")
function(marovela_unity target)
  if(NOT MAROVELA_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MAROVELA_UNITY_BATCH_SIZE})
  list(TRANSFORM MAROVELA_UNITY_ALONE PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE alone)
  set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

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
