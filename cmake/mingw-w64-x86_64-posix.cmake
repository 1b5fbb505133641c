# The Windows cross build with MinGW-w64's POSIX thread model, whose libstdc++
# has std::mutex, as GoogleTest needs: for the Windows unit tests, linked
# statically. The program itself is built with mingw-w64-x86_64.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
