# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Run by CPack after it has installed what it packs and before it packs it
# (CPACK_PRE_BUILD_SCRIPTS): every directory of that tree and every program
# (each file in a bin folder) gets the mode
# altsum_program_mode or altsum_directory_mode, every other file
# altsum_file_mode (cmake/packaging.cmake sets them), whatever the umask of
# whoever builds; and every entry is dated by SOURCE_DATE_EPOCH, the last
# commit, whenever its source was checked out (rpm only clamps later times
# to it). The packages are then the same everywhere, and what they install
# can be read by every user.
set(tree "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${tree}/*")
set(directory_entries "${tree}")
set(program_entries)
set(file_entries)
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}")
        list(APPEND directory_entries "${entry}")
    elseif(entry MATCHES "/bin/[^/]+$")
        list(APPEND program_entries "${entry}")
    else()
        list(APPEND file_entries "${entry}")
    endif()
endforeach()
foreach(kind directory program file)
    if(${kind}_entries)
        execute_process(COMMAND chmod ${altsum_${kind}_mode} ${${kind}_entries} RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "cannot set the modes in ${tree}")
        endif()
    endif()
endforeach()
execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${tree}" ${entries}
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot date the files in ${tree}")
endif()
