# The arm64 downloads: the programs on musl for 64-bit Arm Linux, with Debian's
# musl-dev:arm64 and g++-aarch64-linux-gnu, run under qemu-aarch64 as the
# oldest 64-bit Raspberry Pi processor, the Cortex-A53 (ARMv8.0).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MUSL_GCC aarch64-linux-musl-gcc)
set(MUSL_PACKAGE musl-dev:arm64)
# Segments stay aligned to 64 KiB pages, the largest an arm64 kernel uses (the
# Raspberry Pi 5's has 16 KiB); the read-only-after-start part (RELRO) would
# take its own 64 KiB of the file, twice a program's size, and a static musl
# program never protects it anyway: only musl's dynamic loader does.
set(MUSL_LINKER_FLAGS -Wl,-z,norelro)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -cpu cortex-a53)
set(CONSOLE_PROGRAMS_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
