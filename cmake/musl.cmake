# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# musl, the C library that the tarball's program links statically, for the
# CPU of the table of Linux CPUs that the build is for (target_*): where it is
# and how a program is compiled and linked against it. Its row's musl column
# names musl's target; musl_from says whether Debian's musl-dev for the
# CPU's architecture holds it (/usr/lib/<musl>/ and /usr/include/<musl>/) or
# it is built here from Debian's source (cmake/musl-from-source.sh).
#
# The program needs nothing of C++'s standard library, and a static program
# must carry all that it links: so it is compiled against musl's headers
# alone, and linked with musl, libgcc's helpers that the compiler's code may
# call (division on 32-bit CPUs, the x86-64 CPU check) and nothing else. A
# call into libstdc++ fails the link. This is why the program's sources
# include the C library's own headers (<stdio.h>), not C++'s wrappers
# (<cstdio>), which need libstdc++'s configuration for glibc.
if(target_musl_from STREQUAL "package")
    set(musl_lib_dir /usr/lib/${target_musl})
    set(musl_include_dir /usr/include/${target_musl})
    if(NOT EXISTS ${musl_lib_dir}/libc.a)
        message(FATAL_ERROR "${musl_lib_dir}/libc.a is missing: the tarball's program of "
            "${target_deb} links Debian's musl-dev:${target_deb} (as root: dpkg --add-architecture "
            "${target_deb}, apt-get update, apt-get install musl-dev:${target_deb}; .ci/run does this)")
    endif()
elseif(target_musl_from STREQUAL "source")
    message(STATUS "musl for ${target_musl}: built from Debian's source, once per machine")
    execute_process(
        COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/musl-from-source.sh ${target_musl} ${target_triple}
            "${target_baseline}"
        OUTPUT_VARIABLE musl_built OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE musl_failed)
    if(musl_failed)
        message(FATAL_ERROR "no musl for the tarball's program of ${target_deb} (above)")
    endif()
    set(musl_lib_dir ${musl_built}/lib)
    set(musl_include_dir ${musl_built}/include)
else()
    message(FATAL_ERROR "the table of Linux CPUs says \"${target_musl_from}\" for where the musl of "
        "${target_deb} comes from: package or source")
endif()

# Debian's source of the same musl, which the notice step reads for the
# terms of each member that the link takes.
if(NOT ALTSUM_MATRIX_ROW)
    execute_process(COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/musl-from-source.sh source
        OUTPUT_VARIABLE musl_source_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE musl_failed)
    if(musl_failed)
        message(FATAL_ERROR "no source of musl, whose members' terms the notice of the tarball of "
            "${target_deb} gives (above)")
    endif()
endif()

# libgcc as the CPU's toolchain has it.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} --target=${target_triple} -print-libgcc-file-name
    OUTPUT_VARIABLE musl_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS "${musl_libgcc}")
    message(FATAL_ERROR "no libgcc.a for ${target_triple} (${musl_libgcc})")
endif()

# Compiled for musl's target, against its headers only. musl's start-up code
# for a static PIE applies relative relocations alone, so the program's
# symbols are hidden: the linker then resolves every address in its data to
# a relative relocation. (GNU ld 2.40 leaves a symbolic one for a global
# function's address on riscv64 and s390x, which would stay null.)
add_library(altsum_musl INTERFACE)
target_compile_options(altsum_musl INTERFACE --target=${target_musl} -nostdinc
    -isystem ${musl_include_dir} -fvisibility=hidden -fPIE)
# Linked as a static PIE, with musl's start-up files and library and
# libgcc's helpers, and nothing that the driver would add by itself. Without
# RELRO: only musl's dynamic linker makes that segment read-only, and a
# static program has none, so the segment would claim a protection that the
# program lacks, and cost it a page of memory at every start.
target_link_options(altsum_musl INTERFACE -static-pie -nostdlib
    ${musl_lib_dir}/rcrt1.o ${musl_lib_dir}/crti.o LINKER:-z,norelro)
target_link_libraries(altsum_musl INTERFACE
    -Wl,--start-group ${musl_lib_dir}/libc.a ${musl_libgcc} -Wl,--end-group ${musl_lib_dir}/crtn.o)

# Makes the executable target a static PIE linked with musl.
function(link_with_musl target)
    target_link_libraries(${target} PRIVATE altsum_musl)
    # Unset, so that CMake adds neither -pie nor -no-pie: -static-pie says.
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE)
endfunction()
