# Cross-compiles for 64-bit Windows on x86-64 with MinGW-w64's GCC: now only
# for the Windows yardstick of the benchmark (the windows-bench preset).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-target.cmake)

set(CMAKE_C_COMPILER ${mingw_triple}-gcc)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++)

# Windows keeps the stack aligned to only 16 bytes, and a MinGW GCC without
# Debian's fix can spill AVX registers there with aligned moves, and crash.
# The assembler makes every such move an unaligned one, which costs nothing
# on the CPUs that have AVX.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
