# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Installing and packing: `cmake --install` lays out the program, its manual
# page and its documents as a small Unix tool's are laid out (for Windows, the
# .exe with README.md, LICENSE and NOTICE at the top). A build for a CPU of
# the table of Linux CPUs has CPack pack each download from its own part of
# that tree (an install component): the Debian package, the RPM where the
# table names one, and the tarball of the static program; a build for
# Windows, the .zip.
include(GNUInstallDirs)
set(licence ${PROJECT_SOURCE_DIR}/LICENSES/MIT.txt)

# A program that ships carries a notice of what its link took in, and the
# terms of each part (packaging/notice.sh, packaging/components.txt): the
# linker writes its map beside it, and the notice is made from the map.
# FORMAT is text, for a NOTICE, or debian, for a .deb's copyright file;
# PATH is the program's path in the download.
# A build for a row of the test matrix (ALTSUM_UNIT_TESTS_ONLY) makes no
# notice: it packs nothing, and the release's builds make them all.
set(notices ${PROJECT_BINARY_DIR}/notices)
function(add_notice name program format path)
    if(ALTSUM_UNIT_TESTS_ONLY)
        return()
    endif()
    set(out_dir ${notices}/${name})
    if(format STREQUAL "debian")
        set(notice ${out_dir}/copyright)
    else()
        set(notice ${out_dir}/NOTICE)
    endif()
    add_custom_command(OUTPUT ${notice} ${out_dir}/sources ${out_dir}/licence
        COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/notice.sh ${format}
            $<TARGET_FILE:${program}>.map ${PROJECT_BINARY_DIR} ${path} ${PROJECT_VERSION} ${out_dir}
        DEPENDS ${program} ${PROJECT_SOURCE_DIR}/packaging/notice.sh
            ${PROJECT_SOURCE_DIR}/packaging/components.txt ${licence}
        VERBATIM)
    add_custom_target(altsum_notice_${name} ALL DEPENDS ${notice})
endfunction()
if(WIN32 OR ALTSUM_CPU)
    foreach(program altsum altsum_static)
        if(TARGET ${program})
            target_link_options(${program} PRIVATE LINKER:-Map=$<TARGET_FILE:${program}>.map)
        endif()
    endforeach()
endif()

# The manual page carries the version from project(), and the changelogs
# the maintainer's name and address.
set(manual_page ${PROJECT_BINARY_DIR}/altsum.1)
configure_file(doc/altsum.1.in ${manual_page} @ONLY)
set(debian_changelog ${PROJECT_BINARY_DIR}/debian-changelog)
set(rpm_changelog ${PROJECT_BINARY_DIR}/rpm-changelog)
configure_file(packaging/debian/changelog.in ${debian_changelog} @ONLY)
configure_file(packaging/rpm/changelog.in ${rpm_changelog} @ONLY)

if(WIN32)
    add_notice(zip altsum text altsum.exe)
    install(TARGETS altsum RUNTIME DESTINATION .)
    install(FILES README.md ${notices}/zip/NOTICE DESTINATION .)
    install(FILES ${licence} DESTINATION . RENAME LICENSE)
elseif(NOT ALTSUM_CPU)
    install(TARGETS altsum)
    install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${licence} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE)
else()
    # program: what the .deb and the RPM share, laid out as Debian asks, with
    # the manual page compressed (gzip -n keeps the name and the time out of
    # the file, -9 is what Debian asks for).
    set(docs ${PROJECT_BINARY_DIR}/doc)
    file(MAKE_DIRECTORY ${docs})
    add_custom_command(OUTPUT ${docs}/altsum.1.gz ${docs}/changelog.gz
        COMMAND gzip -9n < ${manual_page} > ${docs}/altsum.1.gz
        COMMAND gzip -9n < ${debian_changelog} > ${docs}/changelog.gz
        DEPENDS ${manual_page} ${debian_changelog})
    add_custom_target(altsum_compressed_docs ALL
        DEPENDS ${docs}/altsum.1.gz ${docs}/changelog.gz)
    install(TARGETS altsum COMPONENT program)
    install(FILES ${docs}/altsum.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
    install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
    # debian: the .deb's own. Its licences are in its copyright file, which
    # leaves the texts that every Debian system has to
    # /usr/share/common-licenses: a second copy is one that Debian asks
    # packages not to ship.
    add_notice(deb altsum debian usr/bin/altsum)
    install(FILES ${notices}/deb/copyright ${docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
    install(FILES packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME altsum COMPONENT debian EXCLUDE_FROM_ALL)
    # rpm: the RPM's own, the licence and the notice, which it marks as
    # licence files; its changelog is its %changelog.
    add_notice(rpm altsum text /usr/bin/altsum)
    install(FILES ${licence} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE
        COMPONENT rpm EXCLUDE_FROM_ALL)
    install(FILES ${notices}/rpm/NOTICE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT rpm EXCLUDE_FROM_ALL)
    # tarball: the static program, with the manual page as it is, where the
    # table gives the CPU one.
    if(TARGET altsum_static)
        add_notice(tarball altsum_static text bin/altsum)
        install(TARGETS altsum_static COMPONENT tarball EXCLUDE_FROM_ALL)
        install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT tarball EXCLUDE_FROM_ALL)
        install(FILES README.md ${notices}/tarball/NOTICE DESTINATION ${CMAKE_INSTALL_DOCDIR}
            COMPONENT tarball EXCLUDE_FROM_ALL)
        install(FILES ${licence} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE
            COMPONENT tarball EXCLUDE_FROM_ALL)
    endif()
endif()

# Packages are made for Windows and for the CPUs of the table, each named
# there; no other build has any.
if(NOT WIN32 AND NOT ALTSUM_CPU)
    return()
endif()

# Every file in the packages is dated by the last commit, so that two builds
# of one commit give the same bytes. CPack reads SOURCE_DATE_EPOCH from its
# environment, which the options file below sets. Without git history (the
# source archive), the date is CMakeLists.txt's, which the archive gives as
# the commit's.
set(source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(source_date_epoch STREQUAL "")
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_failed ERROR_QUIET)
    if(git_failed)
        file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt source_date_epoch "%s" UTC)
    endif()
endif()
set(cpack_options ${PROJECT_BINARY_DIR}/altsum-cpack-options.cmake)
file(WRITE ${cpack_options} "set(ENV{SOURCE_DATE_EPOCH} ${source_date_epoch})\n")
# The .zip keeps local times (DOS time stamps): they are taken in UTC, so that
# they are the same in every time zone.
file(APPEND ${cpack_options} "set(ENV{TZ} UTC0)\n")
file(APPEND ${cpack_options} "set(altsum_program \"${PROJECT_BINARY_DIR}/altsum\")\n"
    "set(altsum_build \"${PROJECT_BINARY_DIR}\")\n"
    "include(\"${PROJECT_SOURCE_DIR}/cmake/cpack-components.cmake\")\n"
    "include(\"${PROJECT_SOURCE_DIR}/cmake/deb-depends.cmake\")\n"
    "include(\"${PROJECT_SOURCE_DIR}/cmake/rpm-licence.cmake\")\n")
set(CPACK_PROJECT_CONFIG_FILE ${cpack_options})

# The modes in the packages do not depend on the umask of whoever builds.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/staged-files.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb-member-modes.cmake)

set(CPACK_PACKAGE_NAME altsum)
set(CPACK_PACKAGE_VENDOR "the altsum authors")
set(CPACK_PACKAGE_CONTACT "${ALTSUM_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "altsum asks for a whole number n, reads it from standard input and writes
the alternating sum 1 - 2 + 3 - 4 + ... +/- n to standard output, exact to
the byte and with nothing after the last digit, so that scripts can compare
its output. Input without a number, a number outside 32 bits, and read or
write failures give a one-line error and exit status 1.")
set(CPACK_RESOURCE_FILE_LICENSE ${licence})
set(CPACK_VERBATIM_VARIABLES ON)
if(WIN32)
    # The .exe is stripped when it is linked, so the one in the .zip is the
    # one the tests ran.
    # One folder inside, named as the file, as in the Linux tarballs.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME altsum-${PROJECT_VERSION}-${altsum_cpu}-windows)
else()
    set(CPACK_GENERATOR DEB)
    if(TARGET altsum_static)
        list(APPEND CPACK_GENERATOR TGZ)
    endif()
    if(target_rpm)
        list(APPEND CPACK_GENERATOR RPM)
    endif()
    # The programs are stripped already, as they were built.
    set(CPACK_STRIP_FILES OFF)
    # The tarball of the static program, for any Linux: one folder named as
    # the file.
    set(CPACK_PACKAGE_FILE_NAME altsum-${PROJECT_VERSION}-${target_processor}-linux)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${target_deb})
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

    set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
    set(CPACK_RPM_PACKAGE_ARCHITECTURE ${target_rpm})
    set(CPACK_RPM_PACKAGE_RELEASE 1)
    # The RPM's License: its program's licences, which cmake/rpm-licence.cmake
    # reads from its notice when CPack runs.
    # openSUSE sorts packages by group; Fedora and RHEL ignore the tag.
    set(CPACK_RPM_PACKAGE_GROUP Productivity/Scientific/Math)
    set(CPACK_RPM_PACKAGE_SUMMARY "Writes the alternating sum 1 - 2 + 3 - 4 + ... of the first n numbers")
    set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
    set(CPACK_RPM_CHANGELOG_FILE ${rpm_changelog})
    # rpm computes Requires from the program (libc.so.6(GLIBC_2.34)(64bit)
    # and the like); the package owns no directory but its own.
    set(CPACK_RPM_PACKAGE_AUTOREQ ON)
    set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
        /usr/share/man /usr/share/man/man1)
    set(CPACK_RPM_USER_FILELIST "%license /usr/share/doc/altsum/LICENSE"
        "%license /usr/share/doc/altsum/NOTICE")
    # rpm's post-install scripts would strip the program again, with the
    # build machine's binutils. The build time and host, and every file's
    # time, come from SOURCE_DATE_EPOCH, so that two builds give the same
    # bytes.
    set(CPACK_RPM_SPEC_MORE_DEFINE "%define __spec_install_post /bin/true
%define _build_id_links none
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible
%define packager ${CPACK_PACKAGE_CONTACT}")
endif()
include(CPack)
