# One library per top folder of src/. Sources are found by globbing, so adding a
# file needs no edit here; the platform library picks its posix/ or windows/ half.
set(MAROVELA_OS_DIR posix)
if(WIN32)
  set(MAROVELA_OS_DIR windows)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Batches.cmake)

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
