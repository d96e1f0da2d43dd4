# The armhf downloads: the programs on musl for 32-bit Arm Linux from ARMv6 on,
# as 32-bit Raspberry Pi OS runs on every Raspberry Pi, the ARMv6 ones (1,
# Zero) too. Debian's armhf musl is built for ARMv7 with Thumb-2, which the
# ARMv6 ones cannot run; its armel musl is ARMv5TE code, which they can. A
# static program keeps its C library's float ABI to itself, and the programs
# compute with integers alone, so armel's musl (musl-dev:armel, with
# g++-arm-linux-gnueabi) serves armhf systems. Run under qemu-arm as the
# Raspberry Pi 1's processor, the ARM1176.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv6l)
set(MUSL_GCC arm-linux-musleabi-gcc)
set(MUSL_PACKAGE musl-dev:armel)
set(MUSL_CXX_FLAGS -march=armv6)
# A 32-bit Arm kernel has 4 KiB pages, and so has an arm64 one that runs
# 32-bit programs; binutils 2.44 (Debian 13) aligns to 64 KiB, which pads
# each program by as much.
set(MUSL_LINKER_FLAGS -Wl,-z,max-page-size=4096)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu arm1176)
set(CONSOLE_PROGRAMS_DEBIAN_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
