# Cross-compiles for Linux on another CPU with Clang, against the C library,
# libstdc++ and binutils of Debian's cross toolchain for it
# (g++-<triple>), which Clang's driver finds by itself. The target is named
# by its triple in ALTSUM_TARGET_TRIPLE (the presets' CPU mixins set it).
# Each build targets the baseline that Debian's own compiler for that
# architecture uses (`<triple>-gcc -v` shows it): Clang's defaults differ
# for some, and assume an older ARM. Programs built here run on this
# machine under qemu-<cpu> -L /usr/<triple>.
set(CMAKE_SYSTEM_NAME Linux)
# try_compile runs this file again, in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ALTSUM_TARGET_TRIPLE)

set(triple ${ALTSUM_TARGET_TRIPLE})
if(triple STREQUAL "aarch64-linux-gnu")
    set(CMAKE_SYSTEM_PROCESSOR aarch64)
    set(baseline "")
elseif(triple STREQUAL "arm-linux-gnueabihf")
    # ARMv7-A with VFPv3-D16, hard-float calls, Thumb-2.
    set(CMAKE_SYSTEM_PROCESSOR armv7l)
    set(baseline "-march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard -mthumb")
elseif(triple STREQUAL "arm-linux-gnueabi")
    # ARMv5TE, soft float.
    set(CMAKE_SYSTEM_PROCESSOR armv5tel)
    set(baseline "-march=armv5te -mfloat-abi=soft -marm")
elseif(triple STREQUAL "i686-linux-gnu")
    # i686, without SSE: Clang would take a Pentium 4, with SSE2.
    set(CMAKE_SYSTEM_PROCESSOR i686)
    set(baseline "-march=i686 -mtune=generic")
elseif(triple STREQUAL "powerpc64le-linux-gnu")
    set(CMAKE_SYSTEM_PROCESSOR ppc64le)
    set(baseline "-mcpu=power8")
elseif(triple STREQUAL "s390x-linux-gnu")
    set(CMAKE_SYSTEM_PROCESSOR s390x)
    set(baseline "-march=z196")
elseif(triple STREQUAL "mips64el-linux-gnuabi64")
    set(CMAKE_SYSTEM_PROCESSOR mips64el)
    set(baseline "-march=mips64r2")
elseif(triple STREQUAL "riscv64-linux-gnu")
    set(CMAKE_SYSTEM_PROCESSOR riscv64)
    set(baseline "-march=rv64gc")
else()
    message(FATAL_ERROR "clang-linux-cross.cmake: set ALTSUM_TARGET_TRIPLE to one of "
        "Debian's cross toolchains' triples; it is \"${triple}\"")
endif()

set(sysroot /usr/${triple})
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_C_FLAGS_INIT "${baseline}")
set(CMAKE_CXX_FLAGS_INIT "${baseline}")
# CPack strips the packaged program with the cross toolchain's own tools.
find_program(CMAKE_STRIP ${triple}-strip)
find_program(CMAKE_OBJCOPY ${triple}-objcopy)
find_program(CMAKE_OBJDUMP ${triple}-objdump)

include(${CMAKE_CURRENT_LIST_DIR}/cross-sysroot.cmake)
