# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Run by `cmake --install` before the install's files and after them
# (cmake/packaging.cmake), so that each folder that the install makes can be
# read and entered by every user. CMake makes them under the umask of
# whoever installs, whatever CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS says
# (the umask masks the mode that it gives mkdir): under umask 077 they would
# be drwx------. Before, this notes which of the folders that the files go
# to, and of the folders above them, are not there yet; after, it gives those
# 0755, and leaves every folder that was there as it was.
#
#   altsum_install_folders  the folders that the files go to, relative to the prefix
#   altsum_install_step     before or after
if(altsum_install_step STREQUAL "before")
    set(altsum_folders_made)
    foreach(folder IN LISTS altsum_install_folders)
        set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
        while(path AND NOT path STREQUAL "/" AND NOT EXISTS "${path}")
            list(APPEND altsum_folders_made "${path}")
            get_filename_component(path "${path}" DIRECTORY)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES altsum_folders_made)
else()
    foreach(folder IN LISTS altsum_folders_made)
        if(IS_DIRECTORY "${folder}")
            file(CHMOD "${folder}"
                PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()
endif()
