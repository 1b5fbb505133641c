# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Installing and packing: `cmake --install` lays out the program, its manual
# page and its documents as a small Unix tool's are laid out (for Windows, the
# .exe with README.txt, LICENSE.txt and NOTICE.txt at the top, as text that
# Windows opens, with its line ends). A build for a CPU of
# the table of Linux CPUs has CPack pack each download from its own part of
# that tree (an install component): the Debian package, the RPM where the
# table names one, and the tarball of the static program; a build for
# Windows, the .zip.
include(GNUInstallDirs)
set(licence ${PROJECT_SOURCE_DIR}/LICENSES/MIT.txt)
# Fedora and Arch keep each package's licence in share/licenses/<name>;
# Debian's copyright file carries it instead, and its packages ship no
# other copy.
option(ALTSUM_INSTALL_LICENSE
    "Install the licence in share/licenses/altsum (off for Debian, whose copyright file carries it)" ON)
# Who supplies altsum, as its packages and bills of materials name it.
set(vendor "the altsum authors")

# The downloads that this build packs, each named here, and the name of the
# release's source archive, which packaging/release.sh makes.
set(source_archive altsum-${PROJECT_VERSION})
if(WIN32)
    set(zip_folder altsum-${PROJECT_VERSION}-${program_processor}-windows)
    set(msi_file ${zip_folder}.msi)
    set(packages ${zip_folder}.zip ${msi_file})
elseif(ALTSUM_CPU)
    set(deb_file altsum_${PROJECT_VERSION}_${target_deb}.deb)
    set(tarball_folder altsum-${PROJECT_VERSION}-${target_processor}-linux)
    set(packages ${deb_file} ${tarball_folder}.tar.gz)
    # The RPM's release: its first build of each version.
    set(rpm_release 1)
    if(target_rpm)
        set(rpm_file altsum-${PROJECT_VERSION}-${rpm_release}.${target_rpm}.rpm)
        list(APPEND packages ${rpm_file})
    endif()
endif()

# A program that ships carries a notice of what its link took in, and the
# terms of each part, and each download that holds it has a bill of
# materials beside it, DOWNLOAD.cdx.json: the linker writes the program's
# map beside it, and packaging/notice.py makes both from the map, with the
# terms that packaging/components.py gives each part. FORMAT is text, for a
# NOTICE, windows, for a NOTICE.txt, or debian, for a .deb's copyright file; PATH is the program's path
# in the download; DOWNLOADS name the downloads that hold it.
# The bill names the download that it describes, with its SHA-256, which
# only the download's own bytes give, and the download carries the notice:
# so the build writes each bill without it, in bills/, and once CPack has
# made the download, cmake/download-bill.cmake writes the bill beside it.
# musl's notice is checked member by member against Debian's source of musl
# (cmake/musl.cmake). A build for a row of the test matrix
# (ALTSUM_MATRIX_ROW) makes no notice: it packs nothing, and the release's
# builds make them all.
set(notices ${PROJECT_BINARY_DIR}/notices)
set(bills ${PROJECT_BINARY_DIR}/bills)
if(WIN32 OR ALTSUM_CPU)
    # Debian's own Python, whose python3-debian reads the parts' copyright
    # files; it makes the changelogs too.
    find_program(ALTSUM_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH
        DOC "Debian's Python, with python3-debian, which makes the notices")
    if(NOT ALTSUM_DEBIAN_PYTHON)
        message(FATAL_ERROR "The notices need Debian's /usr/bin/python3, with python3-debian "
            "(apt-get install python3 python3-debian)")
    endif()
endif()
# The start-up files of glibc give their terms in their own source files:
# the notices of the .deb and the RPM quote them from Debian's source of
# glibc, fetched once per machine (cmake/debian-source.sh).
if(ALTSUM_CPU AND NOT ALTSUM_MATRIX_ROW)
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE native_deb
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/debian-source.sh libc6-dev:${native_deb}
        OUTPUT_VARIABLE glibc_source_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE glibc_failed)
    if(glibc_failed)
        message(FATAL_ERROR "no source of glibc, whose start-up files' terms the notices give (above)")
    endif()
endif()
function(add_notice name program format path)
    if(ALTSUM_MATRIX_ROW)
        return()
    endif()
    set(out_dir ${notices}/${name})
    if(format STREQUAL "debian")
        set(notice ${out_dir}/copyright)
    elseif(format STREQUAL "windows")
        set(notice ${out_dir}/NOTICE.txt)
    else()
        set(notice ${out_dir}/NOTICE)
    endif()
    list(TRANSFORM ARGN PREPEND ${bills}/ OUTPUT_VARIABLE boms)
    list(TRANSFORM boms APPEND .cdx.json)
    set(sources)
    if(musl_source_dir)
        set(sources --source musl=${musl_source_dir} --target ${target_musl})
    endif()
    if(glibc_source_dir)
        list(APPEND sources --source glibc=${glibc_source_dir})
    endif()
    add_custom_command(OUTPUT ${notice} ${out_dir}/licence ${boms}
        COMMAND ${ALTSUM_DEBIAN_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/notice.py ${format}
            $<TARGET_FILE:${program}>.map ${PROJECT_BINARY_DIR} ${path} ${PROJECT_VERSION} ${out_dir}
            ${boms} --built $<TARGET_FILE:${program}> --time ${source_date_epoch}
            --supplier ${vendor} --author ${ALTSUM_MAINTAINER} ${sources}
        DEPENDS ${program} ${PROJECT_SOURCE_DIR}/packaging/notice.py
            ${PROJECT_SOURCE_DIR}/packaging/components.py ${licence}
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

# What is built and packed is dated by the commit that it is built from, so
# that two builds of one commit give the same bytes. The date has one home,
# the commit: in the source archive, git archive has written its time into
# cmake/commit-time; in a clone, git gives it, but only where the source
# folder is the top of the clone, never the last commit of a repository that
# merely holds the source. SOURCE_DATE_EPOCH, where it is set, is taken as
# it is. CPack reads it from its environment, which the options file below
# sets.
set(source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(source_date_epoch STREQUAL "")
    file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/commit-time source_date_epoch REGEX "^[0-9]+$")
endif()
if(source_date_epoch STREQUAL "")
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
        OUTPUT_VARIABLE clone_top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_folder)
    if(clone_top AND EXISTS "${clone_top}")
        file(REAL_PATH "${clone_top}" clone_top)
    endif()
    if(clone_top STREQUAL source_folder)
        execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
            OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
endif()
if(NOT source_date_epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "This source is neither a clone of altsum's repository nor its source "
        "archive, so nothing says when it was committed, which dates what is built: set "
        "SOURCE_DATE_EPOCH to that time (in seconds since 1970).")
endif()

# The manual page carries the version from project() and the commit's date.
set(ENV{SOURCE_DATE_EPOCH} ${source_date_epoch})
string(TIMESTAMP manual_page_date "%Y-%m-%d" UTC)
set(manual_page ${PROJECT_BINARY_DIR}/altsum.1)
configure_file(doc/altsum.1.in ${manual_page} @ONLY)

if(WIN32)
    # A Windows user's documents: README.txt, written for them, and the
    # licence, as files that Windows opens, with its line ends (the licence
    # holds no @, which configure_file would read); notice.py writes the
    # notice so.
    add_notice(zip altsum windows altsum.exe ${zip_folder}.zip ${msi_file})
    set(windows_texts ${PROJECT_BINARY_DIR}/windows-texts)
    configure_file(packaging/windows/README.txt.in ${windows_texts}/README.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(${licence} ${windows_texts}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    install(TARGETS altsum RUNTIME DESTINATION .)
    install(FILES ${windows_texts}/README.txt ${windows_texts}/LICENSE.txt ${notices}/zip/NOTICE.txt
        DESTINATION .)
elseif(NOT ALTSUM_CPU)
    # The folders that the install makes can be read and entered by every
    # user, whatever the umask of whoever installs (cmake/install-folders.cmake);
    # files get the modes that install() gives them.
    set(install_folders ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_DOCDIR})
    set(licence_folder ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME})
    if(ALTSUM_INSTALL_LICENSE)
        list(APPEND install_folders ${licence_folder})
    endif()
    install(CODE "set(altsum_install_folders \"${install_folders}\")
        set(altsum_install_step before)")
    install(SCRIPT cmake/install-folders.cmake)
    install(TARGETS altsum)
    install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES README.md NEWS.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
    if(ALTSUM_INSTALL_LICENSE)
        install(FILES ${licence} DESTINATION ${licence_folder} RENAME LICENSE)
    endif()
    install(CODE "set(altsum_install_step after)")
    install(SCRIPT cmake/install-folders.cmake)
else()
    # The packages' changelogs, made from the release notes, NEWS.md, with
    # the maintainer's name and address (packaging/changelogs.py).
    set(debian_changelog ${PROJECT_BINARY_DIR}/debian-changelog)
    set(rpm_changelog ${PROJECT_BINARY_DIR}/rpm-changelog)
    add_custom_command(OUTPUT ${debian_changelog} ${rpm_changelog}
        COMMAND ${ALTSUM_DEBIAN_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/changelogs.py
            ${PROJECT_SOURCE_DIR}/NEWS.md ${ALTSUM_MAINTAINER} ${rpm_release}
            ${debian_changelog} ${rpm_changelog}
        DEPENDS ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_SOURCE_DIR}/packaging/changelogs.py
        VERBATIM)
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
        DEPENDS ${docs}/altsum.1.gz ${docs}/changelog.gz ${rpm_changelog})
    install(TARGETS altsum COMPONENT program)
    install(FILES ${docs}/altsum.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
    install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
    # debian: the .deb's own. Its licences are in its copyright file, which
    # leaves the texts that every Debian system has to
    # /usr/share/common-licenses: a second copy is one that Debian asks
    # packages not to ship.
    add_notice(deb altsum debian usr/bin/altsum ${deb_file})
    install(FILES ${notices}/deb/copyright ${docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
    install(FILES packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME altsum COMPONENT debian EXCLUDE_FROM_ALL)
    # rpm: the RPM's own, where the table names one: the licence and the
    # notice, which it marks as licence files; its changelog is its
    # %changelog.
    if(target_rpm)
        add_notice(rpm altsum text /usr/bin/altsum ${rpm_file})
        install(FILES ${licence} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE
            COMPONENT rpm EXCLUDE_FROM_ALL)
        install(FILES ${notices}/rpm/NOTICE DESTINATION ${CMAKE_INSTALL_DOCDIR}
            COMPONENT rpm EXCLUDE_FROM_ALL)
    endif()
    # tarball: the static program, with the manual page as it is, where the
    # table gives the CPU one.
    if(TARGET altsum_static)
        add_notice(tarball altsum_static text bin/altsum ${tarball_folder}.tar.gz)
        install(TARGETS altsum_static COMPONENT tarball EXCLUDE_FROM_ALL)
        install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT tarball EXCLUDE_FROM_ALL)
        install(FILES README.md ${notices}/tarball/NOTICE DESTINATION ${CMAKE_INSTALL_DOCDIR}
            COMPONENT tarball EXCLUDE_FROM_ALL)
        install(FILES ${licence} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE
            COMPONENT tarball EXCLUDE_FROM_ALL)
    endif()
endif()

# Packages are made for Windows and for the CPUs of the table; no other
# build has any.
if(NOT WIN32 AND NOT ALTSUM_CPU)
    return()
endif()

# Every file of the release that this build makes: each package, and its
# bill of materials.
set(downloads)
foreach(package IN LISTS packages)
    list(APPEND downloads ${package} ${package}.cdx.json)
endforeach()

# The modes of the files in every download, whoever builds it: directories
# and programs (every file in a bin folder, or the .exe) can be run, every
# other file read, by every user (cmake/staged-modes-and-dates.cmake).
set(directory_mode 0755)
set(program_mode 0755)
set(file_mode 0644)

# What the scripts that make and check the release need of this build, so
# that none of them reads it anywhere else (shell assignments).
function(shell_quoted out value)
    string(REPLACE "'" "'\\''" value "${value}")
    set(${out} "'${value}'" PARENT_SCOPE)
endfunction()
set(facts "# What this build knows that the scripts making and checking the release need.\n")
foreach(fact version maintainer msi_upgrade_code source_archive downloads directory_mode program_mode
        file_mode)
    if(fact STREQUAL "version")
        set(value ${PROJECT_VERSION})
    elseif(fact STREQUAL "maintainer")
        set(value "${ALTSUM_MAINTAINER}")
    elseif(fact STREQUAL "msi_upgrade_code")
        set(value ${ALTSUM_MSI_UPGRADE_CODE})
    else()
        list(JOIN ${fact} " " value)
    endif()
    shell_quoted(value "${value}")
    string(APPEND facts "${fact}=${value}\n")
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/altsum-facts.sh "${facts}")


# What the scripts that CPack runs need: the modes and date of each
# download's files; for Linux the components each download holds, and for
# the .deb its name and fields, made by Debian's own dpkg-deb
# (cmake/deb-package.cmake); for Windows the installer's name and upgrade
# code (cmake/msi-package.cmake).
set(cpack_options ${PROJECT_BINARY_DIR}/altsum-cpack-options.cmake)
file(WRITE ${cpack_options} "set(ENV{SOURCE_DATE_EPOCH} ${source_date_epoch})
# The .zip and the installer's cabinet keep local times (DOS time stamps):
# they are taken in UTC, so that they are the same in every time zone.
set(ENV{TZ} UTC0)
set(altsum_source \"${PROJECT_SOURCE_DIR}\")
set(altsum_build \"${PROJECT_BINARY_DIR}\")
set(altsum_directory_mode ${directory_mode})
set(altsum_program_mode ${program_mode})
set(altsum_file_mode ${file_mode})
set(altsum_python \"${ALTSUM_DEBIAN_PYTHON}\")
set(altsum_downloads \"${packages}\")
# The release's source archive, which each bill names, where the release
# gives it (packaging/release.sh).
set(altsum_source_archive \"$ENV{ALTSUM_SOURCE_ARCHIVE}\")
")
if(WIN32)
    file(APPEND ${cpack_options} "set(altsum_msi_file \"${msi_file}\")
set(altsum_msi_upgrade_code ${ALTSUM_MSI_UPGRADE_CODE})
set(altsum_icon \"${ALTSUM_ICON}\")
")
else()
    file(APPEND ${cpack_options} "set(altsum_deb_file \"${deb_file}\")
set(altsum_deb_architecture \"${target_deb}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/cpack-components.cmake\")
include(\"${PROJECT_SOURCE_DIR}/cmake/rpm-licence.cmake\")
")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${cpack_options})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/staged-modes-and-dates.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/download-bill.cmake)

set(CPACK_PACKAGE_NAME altsum)
set(CPACK_PACKAGE_VENDOR "${vendor}")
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
    # one the tests ran. One folder inside, named as the file, as in the
    # Linux tarballs. The installer is made by Debian's msitools from the
    # same files, which CPack stages for it: the External generator with
    # cmake/msi-package.cmake.
    set(CPACK_GENERATOR ZIP External)
    set(CPACK_PACKAGE_FILE_NAME ${zip_folder})
    set(CPACK_EXTERNAL_ENABLE_STAGING ON)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/msi-package.cmake)
else()
    # The .deb is made by Debian's own dpkg-deb, from the tree that CPack
    # stages for it: the External generator with cmake/deb-package.cmake.
    set(CPACK_GENERATOR External TGZ)
    set(CPACK_EXTERNAL_ENABLE_STAGING ON)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/deb-package.cmake)
    if(target_rpm)
        list(APPEND CPACK_GENERATOR RPM)
    endif()
    # The programs are stripped already, as they were built.
    set(CPACK_STRIP_FILES OFF)
    # The tarball of the static program, for any Linux: one folder named as
    # the file.
    set(CPACK_PACKAGE_FILE_NAME ${tarball_folder})

    set(CPACK_RPM_FILE_NAME ${rpm_file})
    set(CPACK_RPM_PACKAGE_ARCHITECTURE ${target_rpm})
    set(CPACK_RPM_PACKAGE_RELEASE ${rpm_release})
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
