# Checks that a Windows program file is a GUI program: the subsystem field of its
# PE optional header holds 2 (Windows GUI), not 3 (console), so no start of it
# opens a console window.
#   cmake -DPROGRAM=<exe> -P gui_subsystem.cmake

# A little-endian number of `size` bytes at `offset` of the file.
function(read_number offset size out)
  file(READ "${PROGRAM}" hex OFFSET ${offset} LIMIT ${size} HEX)
  string(LENGTH "${hex}" length)
  math(EXPR wanted "${size} * 2")
  if(NOT length EQUAL wanted)
    message(FATAL_ERROR "${PROGRAM} ends before byte ${offset} + ${size}")
  endif()
  # The bytes' hex pairs in reverse order make the number's hex digits.
  set(value "")
  math(EXPR last "${length} - 2")
  foreach(pos RANGE 0 ${last} 2)
    string(SUBSTRING "${hex}" ${pos} 2 byte)
    set(value "${byte}${value}")
  endforeach()
  math(EXPR number "0x${value}")
  set(${out} ${number} PARENT_SCOPE)
endfunction()

read_number(0 2 dos_magic)
if(NOT dos_magic EQUAL 23117)  # "MZ"
  message(FATAL_ERROR "${PROGRAM} is not a Windows program file")
endif()
read_number(60 4 pe_offset)  # e_lfanew
read_number(${pe_offset} 4 signature)
if(NOT signature EQUAL 17744)  # "PE\0\0"
  message(FATAL_ERROR "${PROGRAM} has no PE header")
endif()
# The optional header follows the 4-byte signature and the 20-byte file header;
# its subsystem field lies at byte 68 in both the 32- and the 64-bit layout.
math(EXPR subsystem_offset "${pe_offset} + 4 + 20 + 68")
read_number(${subsystem_offset} 2 subsystem)
if(subsystem EQUAL 3)
  message(FATAL_ERROR "a console program (subsystem 3): ${PROGRAM}")
elseif(NOT subsystem EQUAL 2)
  message(FATAL_ERROR "${PROGRAM} has subsystem ${subsystem}, not the Windows GUI (2)")
endif()
