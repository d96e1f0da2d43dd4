# Build for WebAssembly under WASI with Debian's clang, wasi-libc and the
# wasm32 builds of libc++ and compiler-rt; the programs run under Node's WASI
# through wasi-run.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake 3.25 has no platform file for WASI: ours, beside this file. A later
# CMake's own wins over it and names the modules without .wasm, so ours is
# read again after it.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/Platform/WASI.cmake)

# The compiler and the LLVM tools are found by what they do, whatever their
# version: the first clang that builds a WASI program, then the first
# llvm-strip, llvm-ar and llvm-ranlib that do their part on it. Each is
# found once; CMake's checks, which read this file again, are given what was
# found.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CONSOLE_PROGRAMS_WASI_CLANG CONSOLE_PROGRAMS_WASI_LLVM_STRIP
     CONSOLE_PROGRAMS_WASI_LLVM_AR CONSOLE_PROGRAMS_WASI_LLVM_RANLIB)

# A command's candidates: NAME and NAME-<version> in FIRST-FOLDERS, then on
# the PATH; the plain name first, then the newest version. Each file once.
function(wasi_tool_candidates variable name)
  set(candidates "")
  set(seen "")
  set(folders ${ARGN})
  string(REPLACE ":" ";" path "$ENV{PATH}")
  list(APPEND folders ${path})
  foreach(folder IN LISTS folders)
    file(GLOB versioned "${folder}/${name}-[0-9]*")
    list(FILTER versioned INCLUDE REGEX "/${name}-[0-9]+(\\.[0-9]+)*$")
    list(SORT versioned COMPARE NATURAL ORDER DESCENDING)
    foreach(candidate IN ITEMS "${folder}/${name}" ${versioned})
      if(NOT IS_DIRECTORY "${candidate}" AND EXISTS "${candidate}")
        file(REAL_PATH "${candidate}" real)
        if(NOT real IN_LIST seen)
          list(APPEND seen "${real}")
          list(APPEND candidates "${candidate}")
        endif()
      endif()
    endforeach()
  endforeach()
  set(${variable} "${candidates}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to the first step of building the probe for WASI that CLANG
# (a C++ driver) fails, as "cannot <step> (<package>): <its first error>",
# or to "" where it builds it.
# The steps, each with the Debian package that brings what it needs: the C
# library's headers, the C++ library's, then the link, which takes wasm-ld,
# compiler-rt's builtins and the C++ library's archives.
function(wasi_clang_lacks variable clang)
  foreach(step IN ITEMS "c-library;-c;wasi-libc;find the C library's headers"
                        "cxx-library;-c;libc++-dev-wasm32;find the C++ library's headers" "program;;;link")
    list(GET step 0 source)
    list(GET step 1 flag)
    list(GET step 2 package)
    list(GET step 3 what)
    execute_process(COMMAND ${clang} --target=wasm32-wasi -std=c++20 -fno-exceptions ${flag}
                            ${wasi_probe}/${source}.cpp -o ${wasi_probe}/${source}.out
                    RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(failed)
      if(source STREQUAL "program")
        # The link's error names the part it missed.
        if(said MATCHES "clang_rt")
          set(package libclang-rt-dev-wasm32)
        elseif(said MATCHES "wasm-ld")
          set(package lld)
        else()
          set(package libc++-dev-wasm32)
        endif()
      endif()
      string(REGEX MATCH "[^\n]*error[^\n]*" first_error "${said}")
      set(${variable} "cannot ${what} (${package}): ${first_error}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${variable} "" PARENT_SCOPE)
endfunction()

# The C++ driver beside a clang, named as it is: clang++-19 beside clang-19.
function(wasi_cxx_driver variable clang)
  get_filename_component(folder ${clang} DIRECTORY)
  get_filename_component(name ${clang} NAME)
  string(REGEX REPLACE "^clang" "clang++" name ${name})
  set(${variable} ${folder}/${name} PARENT_SCOPE)
endfunction()

# Each LLVM tool's test on the probe: sets WORKS where TOOL does its part.
function(wasi_run_steps works)
  foreach(step IN LISTS ARGN)
    string(REPLACE "|" ";" step "${step}")
    execute_process(COMMAND ${step} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(failed)
      set(${works} OFF PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${works} ON PARENT_SCOPE)
endfunction()
function(wasi_strip_works works tool)
  wasi_run_steps(result "${tool}|-o|${wasi_probe}/program.stripped|${wasi_probe}/program.out")
  set(${works} ${result} PARENT_SCOPE)
endfunction()
function(wasi_ar_works works tool)
  file(REMOVE ${wasi_probe}/indexed.a)
  wasi_run_steps(result "${tool}|qcs|${wasi_probe}/indexed.a|${wasi_probe}/program.o"
                 "${cxx}|--target=wasm32-wasi|${wasi_probe}/indexed.a|-o|${wasi_probe}/indexed.out")
  set(${works} ${result} PARENT_SCOPE)
endfunction()
function(wasi_ranlib_works works tool)
  file(REMOVE ${wasi_probe}/unindexed.a)
  wasi_run_steps(result "${CONSOLE_PROGRAMS_WASI_LLVM_AR}|qcS|${wasi_probe}/unindexed.a|${wasi_probe}/program.o"
                 "${tool}|${wasi_probe}/unindexed.a"
                 "${cxx}|--target=wasm32-wasi|${wasi_probe}/unindexed.a|-o|${wasi_probe}/unindexed.out")
  set(${works} ${result} PARENT_SCOPE)
endfunction()

# Sets VARIABLE, a cache entry, to the first NAME, in the compiler's LLVM
# (LLVM_FOLDER) and then on the PATH, that passes TEST; or stops, naming
# WHAT it should do and the Debian package, llvm.
function(wasi_find_llvm_tool variable name what test)
  if(${variable})
    return()
  endif()
  wasi_tool_candidates(tools ${name} ${llvm_folder})
  foreach(tool IN LISTS tools)
    cmake_language(CALL ${test} works ${tool})
    if(works)
      set(${variable} ${tool} CACHE FILEPATH "The ${name} that ${what}")
      return()
    endif()
  endforeach()
  if(NOT tools)
    set(tools none)
  endif()
  list(JOIN tools ", " tools)
  message(FATAL_ERROR "No ${name} here ${what} for the WASI build (tried: ${tools}): install the Debian "
                      "package llvm, or all the test tools with tools/install-test-tools.")
endfunction()

if(NOT CONSOLE_PROGRAMS_WASI_CLANG OR NOT CONSOLE_PROGRAMS_WASI_LLVM_STRIP OR NOT CONSOLE_PROGRAMS_WASI_LLVM_AR
   OR NOT CONSOLE_PROGRAMS_WASI_LLVM_RANLIB)
  set(wasi_probe ${CMAKE_BINARY_DIR}/CMakeFiles/wasi-toolchain)
  file(WRITE ${wasi_probe}/c-library.cpp "#include <stdio.h>\n")
  file(WRITE ${wasi_probe}/cxx-library.cpp "#include <string_view>\n")
  file(WRITE ${wasi_probe}/program.cpp
       "#include <cstdio>\n#include <string_view>\n"
       "int main() { constexpr std::string_view text{\"wasi\\n\"}; "
       "return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1; }\n")

  # A clang given (-DCONSOLE_PROGRAMS_WASI_CLANG=...) is tried alone.
  if(CONSOLE_PROGRAMS_WASI_CLANG)
    set(clangs ${CONSOLE_PROGRAMS_WASI_CLANG})
    unset(CONSOLE_PROGRAMS_WASI_CLANG CACHE)
  else()
    wasi_tool_candidates(clangs clang)
  endif()
  set(lacks "")
  foreach(clang IN LISTS clangs)
    wasi_cxx_driver(cxx ${clang})
    if(NOT EXISTS ${cxx})
      list(APPEND lacks "  ${clang}: no ${cxx} beside it")
      continue()
    endif()
    wasi_clang_lacks(lack ${cxx})
    if(NOT lack)
      set(CONSOLE_PROGRAMS_WASI_CLANG ${clang} CACHE FILEPATH "The clang that builds for WASI" FORCE)
      break()
    endif()
    list(APPEND lacks "  ${clang} ${lack}")
  endforeach()
  if(NOT CONSOLE_PROGRAMS_WASI_CLANG)
    if(NOT clangs)
      set(lacks "  there is no clang on the PATH (clang)")
    endif()
    list(JOIN lacks "\n" lacks)
    message(FATAL_ERROR "No clang here builds for wasm32-wasi, so the WASI build cannot start:\n${lacks}\n"
                        "Install the Debian packages named in brackets, or all the test tools with "
                        "tools/install-test-tools.")
  endif()

  # The LLVM tools, the compiler's own LLVM first, whose tools read what it
  # writes: each the first that does its part on the probe.
  execute_process(COMMAND ${cxx} --target=wasm32-wasi -std=c++20 -fno-exceptions -c ${wasi_probe}/program.cpp -o
                          ${wasi_probe}/program.o)
  file(REAL_PATH ${CONSOLE_PROGRAMS_WASI_CLANG} clang_real)
  get_filename_component(llvm_folder ${clang_real} DIRECTORY)
  wasi_find_llvm_tool(CONSOLE_PROGRAMS_WASI_LLVM_STRIP llvm-strip "strips a WASI module" wasi_strip_works)
  wasi_find_llvm_tool(CONSOLE_PROGRAMS_WASI_LLVM_AR llvm-ar "makes an archive whose index the linker reads"
                      wasi_ar_works)
  wasi_find_llvm_tool(CONSOLE_PROGRAMS_WASI_LLVM_RANLIB llvm-ranlib "indexes an archive" wasi_ranlib_works)
endif()

set(CMAKE_C_COMPILER ${CONSOLE_PROGRAMS_WASI_CLANG})
wasi_cxx_driver(CMAKE_CXX_COMPILER ${CONSOLE_PROGRAMS_WASI_CLANG})
set(CMAKE_AR ${CONSOLE_PROGRAMS_WASI_LLVM_AR})
set(CMAKE_RANLIB ${CONSOLE_PROGRAMS_WASI_LLVM_RANLIB})
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A Release build is stripped as it links: its modules are what WASI runtimes get.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-Wl,--strip-all")

find_program(NODE_EXECUTABLE node)
if(NOT NODE_EXECUTABLE)
  message(FATAL_ERROR "No node, which runs the WASI programs: install the Debian package nodejs, or all the test "
                      "tools with tools/install-test-tools.")
endif()
# Node would otherwise write a warning of its own on standard error.
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_EXECUTABLE} --no-warnings ${CMAKE_CURRENT_LIST_DIR}/wasi-run)
