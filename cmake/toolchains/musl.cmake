# The programs on musl, from Debian's musl packages: gcc through a musl
# wrapper, which points it at musl's C headers, start files and C
# library. For this machine's processor that is musl-tools' musl-gcc; a file
# for another processor (aarch64-linux-musl.cmake, armv6-linux-musl.cmake)
# names the wrapper of that architecture's musl-dev as MUSL_GCC, its package
# as MUSL_PACKAGE and its own flags as MUSL_CXX_FLAGS and MUSL_LINKER_FLAGS,
# with the system, processor and emulator, and includes this one. The same
# driver compiles the C++ sources (it takes them as C++ by their names) and,
# unlike g++, links no C++ library. With CONSOLE_PROGRAMS_MUSL_OPTIONAL on, a
# machine without musl-tools builds with the host's C library instead.
#
# The programs use header-only parts of the C++ library alone (<algorithm>,
# <array>, <bit>, <compare>, <limits>, <span> and the <c...> wrappers of C
# headers), so they take the headers of the g++ that matches the wrapper's
# gcc; its library is never linked (-nodefaultlibs), and a test reads the
# programs' symbols for anything of the C++ run-time. The headers are
# configured for glibc: os_defines.h asks __GLIBC_PREREQ only about gets, the
# obsolete isinf and isnan, and thread ids, none of which the programs use,
# so it is answered "no" for all.
if(NOT MUSL_GCC)
  set(MUSL_GCC musl-gcc)
  set(MUSL_PACKAGE musl-tools)
endif()
find_program(musl_gcc ${MUSL_GCC})

# The configuration's try-compile projects read this file too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CONSOLE_PROGRAMS_MUSL_OPTIONAL)

if(NOT musl_gcc)
  if(CONSOLE_PROGRAMS_MUSL_OPTIONAL)
    set(CMAKE_C_COMPILER gcc)
    set(CMAKE_CXX_COMPILER g++)
    message(STATUS "No musl here (no musl-gcc): the programs take the host's C library")
    return()
  endif()
  message(FATAL_ERROR "No musl here (no ${MUSL_GCC}): apt-get install ${MUSL_PACKAGE}")
endif()

set(CMAKE_C_COMPILER ${musl_gcc})
set(CMAKE_CXX_COMPILER ${musl_gcc})

# The tests see it: what this build links cannot take the C++ library.
set(CONSOLE_PROGRAMS_CXX_LIBRARY_HEADERS_ONLY ON)
# The package sees it: a program linked dynamically needs musl's loader.
set(CONSOLE_PROGRAMS_ON_MUSL ON)

# The C++ headers are those the g++ of the wrapper's gcc searches, in its order.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE gxx_machine
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${gxx_machine}-g++ -x c++ -E -v /dev/null OUTPUT_QUIET ERROR_VARIABLE gxx_search
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "\n [^\n]*/c[+][+]/[^\n]*" gxx_folders "${gxx_search}")
set(cxx_flags "")
foreach(folder IN LISTS gxx_folders)
  string(STRIP "${folder}" folder)
  cmake_path(NORMAL_PATH folder)
  string(APPEND cxx_flags "-isystem ${folder} ")
endforeach()
if(NOT cxx_flags)
  message(FATAL_ERROR "${gxx_machine}-g++ names no C++ header folder: apt-get install g++ for ${gxx_machine}")
endif()

# The binutils of the same machine: CMake would look for them under the
# wrapper's name, find none and take this machine's, which cannot strip the
# programs of another.
foreach(tool IN ITEMS ar ranlib nm objdump objcopy readelf strip)
  string(TOUPPER ${tool} variable)
  find_program(CMAKE_${variable} ${gxx_machine}-${tool} REQUIRED)
endforeach()

# The musl wrapper takes away every standard header folder but musl's; the C++ ones follow.
set(CMAKE_CXX_FLAGS_INIT "${MUSL_CXX_FLAGS} ${cxx_flags}\"-D__GLIBC_PREREQ(major,minor)=0\"")
# The C library and gcc's own helpers, nothing of the C++ library.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nodefaultlibs ${MUSL_LINKER_FLAGS}")
# In the link rule itself, so that CMake's own probe of the compiler links too.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES> -Wl,--start-group -lgcc -lc -Wl,--end-group"
)
