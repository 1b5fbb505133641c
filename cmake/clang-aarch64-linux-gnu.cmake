# Cross-compiles for Linux on 64-bit ARM with Clang, against the C library,
# libstdc++ and binutils of Debian's cross toolchain (g++-aarch64-linux-gnu),
# which Clang's driver finds by itself. Programs built here run on this
# machine under qemu-aarch64 -L /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triple aarch64-linux-gnu)
set(sysroot /usr/${triple})
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
# CPack strips the packaged program with the cross toolchain's own tools.
find_program(CMAKE_STRIP ${triple}-strip)
find_program(CMAKE_OBJCOPY ${triple}-objcopy)
find_program(CMAKE_OBJDUMP ${triple}-objdump)

include(${CMAKE_CURRENT_LIST_DIR}/cross-sysroot.cmake)
