# The programs on musl, Debian's musl-tools, for this machine's processor:
# gcc through musl-tools' musl-gcc, which points it at musl's C headers, start
# files and C library. The same driver compiles the C++ sources (it takes them
# as C++ by their names) and, unlike g++, links no C++ library. With
# CONSOLE_PROGRAMS_MUSL_OPTIONAL on, a machine without musl-tools builds with
# the host's C library instead.
#
# The programs use header-only parts of the C++ library alone (<algorithm>,
# <array>, <bit>, <compare>, <limits>, <span> and the <c...> wrappers of C
# headers), so they take the host's libstdc++ headers; its library is never
# linked (-nodefaultlibs), and a test reads the programs' symbols for anything
# of the C++ run-time. The headers are configured for glibc: os_defines.h asks
# __GLIBC_PREREQ only about gets, the obsolete isinf and isnan, and thread
# ids, none of which the programs use, so it is answered "no" for all.
find_program(musl_gcc musl-gcc)

# The configuration's try-compile projects read this file too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CONSOLE_PROGRAMS_MUSL_OPTIONAL)

if(NOT musl_gcc)
  if(CONSOLE_PROGRAMS_MUSL_OPTIONAL)
    set(CMAKE_C_COMPILER gcc)
    set(CMAKE_CXX_COMPILER g++)
    message(STATUS "No musl here (no musl-gcc): the programs take the host's C library")
    return()
  endif()
  message(FATAL_ERROR "No musl here (no musl-gcc): apt-get install musl-tools")
endif()

set(CMAKE_C_COMPILER ${musl_gcc})
set(CMAKE_CXX_COMPILER ${musl_gcc})

# The tests see it: what this build links cannot take the C++ library.
set(CONSOLE_PROGRAMS_CXX_LIBRARY_HEADERS_ONLY ON)
# The package sees it: a program linked dynamically needs musl's loader.
set(CONSOLE_PROGRAMS_ON_MUSL ON)

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpfullversion OUTPUT_VARIABLE gxx_version
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE gxx_machine
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "^[0-9]+" gxx_major "${gxx_version}")

# musl-gcc takes away every standard header folder but musl's; the C++ ones follow.
set(CMAKE_CXX_FLAGS_INIT
    "-isystem /usr/include/c++/${gxx_major} -isystem /usr/include/${gxx_machine}/c++/${gxx_major} \"-D__GLIBC_PREREQ(major,minor)=0\""
)
# The C library and gcc's own helpers, nothing of the C++ library.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nodefaultlibs")
# In the link rule itself, so that CMake's own probe of the compiler links too.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES> -Wl,--start-group -lgcc -lc -Wl,--end-group"
)
