# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Cross-compiles for 64-bit Windows on x86-64 with MinGW-w64's GCC: now only
# for the Windows yardstick of the benchmark (the windows-bench preset).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-target.cmake)

set(CMAKE_C_COMPILER ${mingw_triple}-gcc)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++)

# A MinGW GCC without Debian's fix can spill AVX registers to the stack with
# aligned moves (see clang-mingw-w64-x86_64.cmake on the stack's alignment);
# the assembler makes every such move an unaligned one.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
