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
# its fortified calls (the packaging check looks). Where the flags given
# define _FORTIFY_SOURCE already (Fedora's and Arch's level 3), or the
# compiler does as it optimises (Ubuntu's GCC), their level holds and none
# is defined over it.
include(CheckCXXSourceCompiles)
set(CMAKE_TRY_COMPILE_CONFIGURATION ${CMAKE_BUILD_TYPE})
set(CMAKE_REQUIRED_FLAGS -O2)
check_cxx_source_compiles("#ifdef _FORTIFY_SOURCE
#error the flags given define _FORTIFY_SOURCE
#endif
int main() { return 0; }" ALTSUM_FORTIFY_UNDEFINED_BY_THE_FLAGS)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_TRY_COMPILE_CONFIGURATION)
if(ALTSUM_FORTIFY_UNDEFINED_BY_THE_FLAGS)
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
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
