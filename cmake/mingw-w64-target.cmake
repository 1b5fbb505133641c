# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# What the Windows toolchain files, Clang's and GCC's, share: 64-bit Windows
# on x86-64 with MinGW-w64's tree, whose programs use the system's
# msvcrt.dll as their C library; its resource compiler; and the linker's
# hardening.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(sysroot /usr/${mingw_triple})
include(${CMAKE_CURRENT_LIST_DIR}/cross-sysroot.cmake)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# Hardened as Windows' own programs are: ASLR with high-entropy addresses, and
# DEP. The time stamp in the PE header stays 0, so that two builds of one
# commit give the same bytes, and a release build is stripped when it is
# linked, so that the .exe the tests run is the .exe that ships.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,--dynamicbase,--high-entropy-va,--nxcompat,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
