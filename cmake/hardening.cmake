# Hardening, as Debian builds its packages (DEB_BUILD_MAINT_OPTIONS=
# hardening=+all), for the builds that ship: the release presets turn on
# ALTSUM_HARDENING. Each architecture's own flags are here and nowhere else;
# the Windows ones (ASLR, DEP) are linker options in its toolchain file.
option(ALTSUM_HARDENING "Build with the stack protector, fortify, PIE and full RELRO" OFF)
if(NOT ALTSUM_HARDENING OR WIN32)
    return()
endif()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# The fortified calls need optimisation; _FORTIFY_SOURCE asks for nothing in
# an unoptimised build.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(altsum_cpu STREQUAL "x86_64")
    # Marks every place an indirect branch may land with endbr64.
    add_compile_options(-fcf-protection)
elseif(altsum_cpu STREQUAL "aarch64")
    # Branch target identification and pointer authentication of return
    # addresses.
    add_compile_options(-mbranch-protection=standard)
endif()
