# Runs the built program with each version option and checks that it prints its
# name and version on one line and exits 0. The Windows program runs under the
# emulator, where standard output ends its lines with CR LF.
#   cmake -DPROGRAM=<exe> [-DEMULATOR=<wine>] [-DWINDOWS=ON] -P version_option.cmake
set(expected "marovela-launcher 0.7.5\n")
if(WINDOWS)
  set(expected "marovela-launcher 0.7.5\r\n")
endif()
string(HEX "${expected}" expected_hex)

# Each case is one command line, its arguments joined by "|"; a version option
# wins over "--hidden" wherever it stands.
set(out_file "${CMAKE_CURRENT_BINARY_DIR}/version_option.out")
foreach(case "--version" "-V" "--hidden|-V" "--version|--hidden")
  string(REPLACE "|" ";" arguments "${case}")
  # The output is compared as bytes: execute_process and a plain file(READ) would
  # both drop the CR of a CR LF.
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${arguments}
                  RESULT_VARIABLE code OUTPUT_FILE "${out_file}" ERROR_VARIABLE err)
  if(NOT code STREQUAL "0")
    message(FATAL_ERROR "'${case}' exited with ${code}: ${err}")
  endif()
  file(READ "${out_file}" out_hex HEX)
  if(NOT out_hex STREQUAL expected_hex)
    message(FATAL_ERROR "'${case}' printed the bytes ${out_hex}, not ${expected_hex}")
  endif()
endforeach()
file(REMOVE "${out_file}")
