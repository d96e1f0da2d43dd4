# Build for WebAssembly under WASI with Debian's clang-14, wasi-libc and the
# wasm32 builds of libc++ and compiler-rt; the programs run under Node's WASI
# through wasi-run.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake has no platform file for WASI: ours, beside this file.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A Release build is stripped as it links: its modules are what WASI runtimes get.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-Wl,--strip-all")

find_program(NODE_EXECUTABLE node REQUIRED)
# Node would otherwise write a warning of its own on standard error.
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_EXECUTABLE} --no-warnings ${CMAKE_CURRENT_LIST_DIR}/wasi-run)
