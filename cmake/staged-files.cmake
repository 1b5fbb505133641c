# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Run by CPack after it has installed what it packs and before it packs it
# (CPACK_PRE_BUILD_SCRIPTS): every directory of that tree gets 0755, every
# program in a bin folder 0755 and every other file 0644, whatever the umask
# of whoever builds, and every entry is dated by SOURCE_DATE_EPOCH, the last
# commit, whenever its source was checked out (rpm only clamps later times
# to it). The packages are then the same everywhere, and what they install
# can be read by every user.
set(tree "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${tree}/*")
set(directory_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD "${tree}" PERMISSIONS ${directory_mode})
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}")
        file(CHMOD "${entry}" PERMISSIONS ${directory_mode})
    elseif(entry MATCHES "/bin/[^/]+$")
        file(CHMOD "${entry}" PERMISSIONS ${directory_mode})
    else()
        file(CHMOD "${entry}" PERMISSIONS ${file_mode})
    endif()
endforeach()
execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${tree}" ${entries}
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot date the files in ${tree}")
endif()
