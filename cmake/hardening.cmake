# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Hardening, as Debian builds its packages (DEB_BUILD_MAINT_OPTIONS=
# hardening=+all, which tests/hardening.py checks the builds against):
# on by default with GCC and Clang, so that a plain
# `cmake -B build` gets it too, and distributions add their own flags on top.
# The sanitizer and fuzz builds turn it off. Each architecture's own flag is in
# the table of Linux CPUs; the Windows ones (ASLR, DEP) are linker options in
# its toolchain file.
if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    set(hardening_by_default ON)
else()
    set(hardening_by_default OFF)
endif()
option(ALTSUM_HARDENING "Build with the stack protector, fortify, PIE and full RELRO"
    ${hardening_by_default})
if(NOT ALTSUM_HARDENING OR WIN32)
    return()
endif()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# The fortified calls need optimisation; _FORTIFY_SOURCE asks for nothing in
# an unoptimised build. With Clang 14 and glibc 2.36 it fortifies none of this
# program's calls: the checked printf family needs GCC's
# __builtin_va_arg_pack, and the program copies into no buffer. The flag
# stays for the compilers and C libraries that can use it; GCC's build shows
# its fortified calls (the packaging check looks).
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# The CPU's control-flow protection, the project's own choice (the table of
# Linux CPUs has it): on x86-64, endbr64 wherever an indirect branch may land;
# on arm64, branch target identification and pointer authentication of return
# addresses.
if(target_found AND target_protection)
    add_compile_options(${target_protection})
endif()
