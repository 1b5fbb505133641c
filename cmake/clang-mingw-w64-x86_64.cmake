# Cross-compiles for 64-bit Windows on x86-64 with Clang, against MinGW-w64's
# headers, C runtime (whose programs use the system's msvcrt.dll) and
# libstdc++, as Debian's x86_64-w64-mingw32-g++ has them. That compiler is
# asked where they are, so no GCC version is written here. Set
# ALTSUM_MINGW_GXX before including this file to take another thread model's
# libstdc++ (see clang-mingw-w64-x86_64-posix.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(NOT ALTSUM_MINGW_GXX)
    set(ALTSUM_MINGW_GXX x86_64-w64-mingw32-g++)
endif()
execute_process(COMMAND ${ALTSUM_MINGW_GXX} -print-libgcc-file-name
    OUTPUT_VARIABLE mingw_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE mingw_failed)
if(mingw_failed OR NOT EXISTS "${mingw_libgcc}")
    message(FATAL_ERROR "${ALTSUM_MINGW_GXX} is needed for MinGW-w64's libraries "
        "(Debian: g++-mingw-w64-x86-64)")
endif()
get_filename_component(mingw_gcc_dir ${mingw_libgcc} DIRECTORY)
set(mingw_root /usr/x86_64-w64-mingw32)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER ${triple}-windres)

set(CMAKE_FIND_ROOT_PATH ${mingw_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only MinGW-w64's headers: left to itself, Clang would also search the
# build machine's /usr/include.
set(mingw_c_includes "-nostdlibinc -isystem ${mingw_root}/include")
set(mingw_cxx_includes "-nostdinc++ -isystem ${mingw_gcc_dir}/include/c++ -isystem ${mingw_gcc_dir}/include/c++/${triple} -isystem ${mingw_gcc_dir}/include/c++/backward")
set(CMAKE_C_FLAGS_INIT "${mingw_c_includes}")
set(CMAKE_CXX_FLAGS_INIT "${mingw_cxx_includes} ${mingw_c_includes}")

# Clang realigns the frame of any function that keeps a 32- or 64-byte
# vector on Windows' 16-byte-aligned stack, so it needs no assembler guard
# against aligned moves there (the GCC toolchain, mingw-w64-x86_64.cmake,
# has one).
#
# Hardened as Windows' own programs are: ASLR with high-entropy addresses, and
# DEP. The time stamp in the PE header stays 0, so that two builds of one
# commit give the same bytes, and a release build is stripped when it is
# linked, so that the .exe the tests run is the .exe that ships.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wno-unused-command-line-argument -L${mingw_gcc_dir} -Wl,--dynamicbase,--high-entropy-va,--nxcompat,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
