# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Run by CPack for each generator (through CPACK_PROJECT_CONFIG_FILE, with
# altsum_program set): for the .deb, its Depends line, from the versions of
# the C library that the program asks for. The program needs only the C
# library, and glibc's symbol versions are what its symbols file maps to
# package versions. dpkg-shlibdeps would need the C library of every target
# CPU installed as a foreign architecture, and Debian 12 cannot give that
# for all of them (riscv64 is not in it; the libc6 of some architectures
# may lag the build machine's own).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
execute_process(COMMAND readelf -dW ${altsum_program} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot read the dynamic section of ${altsum_program}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
    if(NOT entry MATCHES "\\[(libc\\.so\\.6|ld[-.a-zA-Z0-9_]*\\.so\\.[0-9]+)\\]")
        message(FATAL_ERROR "${altsum_program} needs more than the C library: ${entry}")
    endif()
endforeach()

execute_process(COMMAND readelf -VW ${altsum_program} OUTPUT_VARIABLE versions)
string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" glibc_versions "${versions}")
set(newest 0)
foreach(version IN LISTS glibc_versions)
    string(REGEX REPLACE "Name: GLIBC_" "" version "${version}")
    if(version VERSION_GREATER newest)
        set(newest ${version})
    endif()
endforeach()
if(newest VERSION_EQUAL 0)
    message(FATAL_ERROR "${altsum_program} asks for no version of the C library")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
