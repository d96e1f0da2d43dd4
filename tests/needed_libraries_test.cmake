# Fails unless each program given needs no library but the system's own, as
# its file format says what that is: a Linux program (ELF) the C library
# alone, a Windows program (PE) system DLLs alone, its C and C++ run-time
# libraries linked in.
#   cmake -DOBJDUMP=<objdump> -P needed_libraries_test.cmake PROGRAM...
set(elf_need "NEEDED +([^\n]+)")
set(elf_system_library "^(libc\\.so(\\.[0-9]+)?|ld-[-a-z0-9_.]+\\.so(\\.[0-9]+)?)$")
set(pe_need "DLL Name: ([^\r\n]+)")
set(pe_system_library "^(kernel32|kernelbase|ntdll|msvcrt|ucrtbase|user32|advapi32|api-ms-win-[a-z0-9-]+)\\.dll$")

include(${CMAKE_CURRENT_LIST_DIR}/programs_given.cmake)
foreach(program IN LISTS programs_given)
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} -p ${program} failed")
  endif()
  if(dump MATCHES "file format elf")
    set(format elf)
  elseif(dump MATCHES "file format pei-")
    set(format pe)
  else()
    message(FATAL_ERROR "${program}: neither ELF nor PE, as ${OBJDUMP} reads it")
  endif()
  string(REGEX MATCHALL "${${format}_need}" needs "${dump}")
  # A dynamic program needs the C library at the least, a Windows program
  # kernel32: none found means the dump was not read, or the program is static.
  if(NOT needs)
    message(FATAL_ERROR "${program}: no needed library found; is it linked dynamically?")
  endif()
  foreach(need IN LISTS needs)
    string(REGEX REPLACE "${${format}_need}" "\\1" library "${need}")
    string(STRIP "${library}" library)
    string(TOLOWER "${library}" lower)
    if(NOT lower MATCHES "${${format}_system_library}")
      message(SEND_ERROR "${program} needs ${library}, which is not the system's own")
    endif()
    message(STATUS "${program}: ${library}")
  endforeach()
endforeach()
