# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Cross-compiles for 64-bit Windows on x86-64 with Clang, against MinGW-w64's
# headers, C runtime and libstdc++, as Debian's x86_64-w64-mingw32-g++ has
# them. That compiler is asked where they are, so no GCC version is written
# here. Set ALTSUM_MINGW_GXX before including this file to take another
# thread model's libstdc++ (see clang-mingw-w64-x86_64-posix.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-target.cmake)

if(NOT ALTSUM_MINGW_GXX)
    set(ALTSUM_MINGW_GXX ${mingw_triple}-g++)
endif()
execute_process(COMMAND ${ALTSUM_MINGW_GXX} -print-libgcc-file-name
    OUTPUT_VARIABLE mingw_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE mingw_failed)
if(mingw_failed OR NOT EXISTS "${mingw_libgcc}")
    message(FATAL_ERROR "${ALTSUM_MINGW_GXX} is needed for MinGW-w64's libraries "
        "(Debian: g++-mingw-w64-x86-64)")
endif()
get_filename_component(mingw_gcc_dir ${mingw_libgcc} DIRECTORY)

set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${mingw_triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${mingw_triple})

# Only MinGW-w64's headers: left to itself, Clang would also search the
# build machine's /usr/include.
set(mingw_c_includes "-nostdlibinc -isystem ${sysroot}/include")
set(mingw_cxx_includes "-nostdinc++ -isystem ${mingw_gcc_dir}/include/c++ -isystem ${mingw_gcc_dir}/include/c++/${mingw_triple} -isystem ${mingw_gcc_dir}/include/c++/backward")
set(CMAKE_C_FLAGS_INIT "${mingw_c_includes}")
set(CMAKE_CXX_FLAGS_INIT "${mingw_cxx_includes} ${mingw_c_includes}")

# Windows keeps the stack aligned to only 16 bytes, so a 32- or 64-byte
# vector may be moved to or from the stack with an aligned move only in a
# frame that was realigned for it, or the program crashes. Clang realigns the
# frame of any function that keeps such a vector there, and sum's loop keeps
# none; the packaging check disassembles the .exe to make sure. The include
# flags above reach the link too, where they do nothing.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wno-unused-command-line-argument -L${mingw_gcc_dir}")
