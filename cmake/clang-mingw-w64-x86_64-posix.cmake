# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# The Clang cross build for Windows against MinGW-w64's POSIX thread model,
# whose libstdc++ has std::mutex, as GoogleTest needs: for the Windows unit
# tests, linked statically. The program itself is built with
# clang-mingw-w64-x86_64.cmake.
set(ALTSUM_MINGW_GXX x86_64-w64-mingw32-g++-posix)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-w64-x86_64.cmake)
# libgcc_eh of this thread model calls winpthreads, which Clang links only
# when asked.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -pthread")
