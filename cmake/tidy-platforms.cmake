# The Win32 and WASI sources, which a Linux build does not compile, through
# clang-tidy too, each parsed for its own target: Win32 for mingw-w64 with
# that compiler's C++ headers, WASI with the WASI C library's. Included by a
# build that sets CMAKE_CXX_CLANG_TIDY (the tidy preset).
find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix REQUIRED)
execute_process(COMMAND ${MINGW_CXX} -std=c++20 -E -v -x c++ - INPUT_FILE /dev/null OUTPUT_QUIET
                ERROR_VARIABLE search)
string(REGEX MATCH "search starts here:\n(.*)\nEnd of search list" found "${search}")
string(REPLACE "\n" ";" directories "${CMAKE_MATCH_1}")
set(mingw_includes "")
foreach(directory IN LISTS directories)
  string(STRIP "${directory}" directory)
  # The C++ library and the Windows headers; clang brings its own intrinsics.
  if(directory MATCHES "/c\\+\\+" OR directory MATCHES "mingw32/include$")
    list(APPEND mingw_includes -isystem ${directory})
  endif()
endforeach()
if(NOT mingw_includes)
  message(FATAL_ERROR "no include directories found for ${MINGW_CXX}")
endif()

set(common -I${PROJECT_SOURCE_DIR} -std=c++20 -fno-exceptions)
add_custom_target(
  tidy_other_platforms ALL
  COMMAND ${CMAKE_CXX_CLANG_TIDY} ${PROJECT_SOURCE_DIR}/console/device_win32.cpp
          ${PROJECT_SOURCE_DIR}/tests/handle_device_test.cpp ${PROJECT_SOURCE_DIR}/tests/crash_probe.cpp --
          --target=x86_64-w64-mingw32 -nostdinc++
          ${mingw_includes} -isystem /usr/src/googletest/googletest/include ${common} -DWIN32_LEAN_AND_MEAN -DNOMINMAX
  COMMAND ${CMAKE_CXX_CLANG_TIDY} ${PROJECT_SOURCE_DIR}/console/device_wasi.cpp -- --target=wasm32-wasi ${common}
  COMMENT "clang-tidy over the Win32 and WASI sources"
  VERBATIM)
