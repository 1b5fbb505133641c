# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Run by CPack after each generator has made its downloads, before it moves
# them into the build folder (CPACK_POST_BUILD_SCRIPTS): writes the bill of
# materials beside each download, from the one that the build made of its
# program (bills/), naming the download with its SHA-256 (packaging/notice.py
# download), and the release's source archive where the release gives it
# (ALTSUM_SOURCE_ARCHIVE, packaging/release.sh). A bill is made after its download, so that the download, which
# holds the notice, never holds the bill. Of what a generator makes, only
# the downloads (altsum_downloads) have bills: the External generator's
# description of what it staged is none.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name "${package}" NAME)
    if(NOT name IN_LIST altsum_downloads)
        continue()
    endif()
    set(draft "${altsum_build}/bills/${name}.cdx.json")
    if(NOT EXISTS "${draft}")
        message(FATAL_ERROR "the build made no bill of materials of ${name} (${draft})")
    endif()
    execute_process(COMMAND "${altsum_python}" "${altsum_source}/packaging/notice.py" download
        "${draft}" "${package}" "${altsum_build}/${name}.cdx.json" ${altsum_source_archive}
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "no bill of materials of ${name} (above)")
    endif()
endforeach()
