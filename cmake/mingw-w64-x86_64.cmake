# Cross-compiles for 64-bit Windows on x86-64 with MinGW-w64, whose programs
# use the system's msvcrt.dll as their C library.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows keeps the stack aligned to only 16 bytes, and a MinGW GCC without
# Debian's fix can spill AVX registers there with aligned moves, and crash.
# The assembler makes every such move an unaligned one, which costs nothing
# on the CPUs that have AVX.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# Hardened as Windows' own programs are: ASLR with high-entropy addresses, and
# DEP. The time stamp in the PE header stays 0, so that two builds of one
# commit give the same bytes, and a release build is stripped when it is
# linked, so that the .exe the tests run is the .exe that ships.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,--dynamicbase,--high-entropy-va,--nxcompat,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
