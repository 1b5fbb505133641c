# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Run by CPack's External generator (CPACK_EXTERNAL_PACKAGE_SCRIPT), once
# CPack has staged the .deb's files and cmake/staged-modes-and-dates.cmake
# has set their modes and dates: writes the package's control files and
# makes the .deb with Debian's own dpkg-deb, which gives every member of the
# package fixed owners and modes, whatever the umask of whoever builds, and
# dates them by SOURCE_DATE_EPOCH.
#
# Its Depends line comes from the versions of the C library that the
# program asks for. The program needs only the C library, and glibc's symbol
# versions are what its symbols file maps to package versions. dpkg-shlibdeps
# would need the C library of every target CPU installed as a foreign
# architecture, and Debian 12 cannot give that for all of them (riscv64 is
# not in it; the libc6 of some architectures may lag the build machine's
# own).
set(tree "${CPACK_TEMPORARY_DIRECTORY}")
set(program "${tree}/usr/bin/altsum")

execute_process(COMMAND readelf -dW ${program} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot read the dynamic section of ${program}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
    if(NOT entry MATCHES "\\[(libc\\.so\\.6|ld[-.a-zA-Z0-9_]*\\.so\\.[0-9]+)\\]")
        message(FATAL_ERROR "${program} needs more than the C library: ${entry}")
    endif()
endforeach()
execute_process(COMMAND readelf -VW ${program} OUTPUT_VARIABLE versions)
string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" glibc_versions "${versions}")
set(newest 0)
foreach(version IN LISTS glibc_versions)
    string(REGEX REPLACE "Name: GLIBC_" "" version "${version}")
    if(version VERSION_GREATER newest)
        set(newest ${version})
    endif()
endforeach()
if(newest VERSION_EQUAL 0)
    message(FATAL_ERROR "${program} asks for no version of the C library")
endif()

# The files' sums, and their size in KiB, as Debian counts Installed-Size.
file(GLOB_RECURSE files RELATIVE "${tree}" "${tree}/*")
list(SORT files)
set(md5sums "")
set(bytes 0)
foreach(file IN LISTS files)
    file(MD5 "${tree}/${file}" sum)
    string(APPEND md5sums "${sum}  ${file}\n")
    file(SIZE "${tree}/${file}" size)
    math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR kibibytes "(${bytes} + 1023) / 1024")

# The description's lines after the summary, as Debian's format quotes them.
string(REPLACE "\n" "\n " description " ${CPACK_PACKAGE_DESCRIPTION}")
set(control "Package: ${CPACK_PACKAGE_NAME}
Version: ${CPACK_PACKAGE_VERSION}
Architecture: ${altsum_deb_architecture}
Maintainer: ${CPACK_PACKAGE_CONTACT}
Installed-Size: ${kibibytes}
Depends: libc6 (>= ${newest})
Section: utils
Priority: optional
Description: ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
${description}
")
file(MAKE_DIRECTORY "${tree}/DEBIAN")
file(WRITE "${tree}/DEBIAN/control" "${control}")
file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")
execute_process(COMMAND chmod ${altsum_directory_mode} "${tree}/DEBIAN")
execute_process(COMMAND chmod ${altsum_file_mode} "${tree}/DEBIAN/control" "${tree}/DEBIAN/md5sums")
execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${tree}/DEBIAN"
    "${tree}/DEBIAN/control" "${tree}/DEBIAN/md5sums")

set(package "${CPACK_TOPLEVEL_DIRECTORY}/${altsum_deb_file}")
execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build "${tree}" "${package}"
    RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
    message(FATAL_ERROR "dpkg-deb could not make ${package}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${package}")
