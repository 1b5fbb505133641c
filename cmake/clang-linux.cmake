# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Builds for Linux on one CPU of the table (linux-cpus.txt), named by its
# Debian architecture in ALTSUM_CPU (the linux preset sets it), with Clang,
# against the C library, libstdc++ and binutils of Debian's toolchain for it,
# which Clang's driver finds by itself: Debian's cross toolchain for another
# CPU, the system's own for the machine's. The CPU's baseline flags are
# CMakeLists.txt's to add, so that a changed row reaches a tree at its next
# build. Programs for another CPU run here under QEMU.
set(CMAKE_SYSTEM_NAME Linux)
# try_compile runs this file again, in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ALTSUM_CPU)

include(${CMAKE_CURRENT_LIST_DIR}/linux-cpus.cmake)
altsum_linux_cpu(deb "${ALTSUM_CPU}" FOUND toolchain_found
    processor toolchain_processor triple toolchain_triple)
if(NOT toolchain_found)
    message(FATAL_ERROR "clang-linux.cmake: ALTSUM_CPU is \"${ALTSUM_CPU}\", which "
        "${ALTSUM_LINUX_CPUS_TABLE} has no row for")
endif()
set(CMAKE_SYSTEM_PROCESSOR ${toolchain_processor})
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${toolchain_triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${toolchain_triple})
# The programs are stripped with the CPU's own binutils.
find_program(CMAKE_STRIP ${toolchain_triple}-strip)
find_program(CMAKE_OBJCOPY ${toolchain_triple}-objcopy)
find_program(CMAKE_OBJDUMP ${toolchain_triple}-objdump)

# Another CPU's libraries are in its tree, /usr/<triple>; the machine's own
# are where the system keeps them.
set(sysroot /usr/${toolchain_triple})
if(IS_DIRECTORY ${sysroot})
    include(${CMAKE_CURRENT_LIST_DIR}/cross-sysroot.cmake)
endif()
