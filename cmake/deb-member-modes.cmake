# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS): the
# members of a .deb (an ar archive) carry the modes that their files had when
# CPack wrote them, under the umask of whoever builds. Each member's mode
# becomes 0644, as dpkg-deb writes it, so that the package is the same
# everywhere. An ar member header is 60 bytes of text, its mode the 8 at
# offset 40 and its size the 10 at offset 48; members start at even offsets.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE "${package}" package_size)
    set(header_offset 8)
    while(header_offset LESS package_size)
        file(READ "${package}" header OFFSET ${header_offset} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 member_size)
        string(STRIP "${member_size}" member_size)
        math(EXPR mode_offset "${header_offset} + 40")
        execute_process(
            COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=$2 conv=notrunc status=none"
                sh "${package}" ${mode_offset}
            RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "cannot set the modes of the members of ${package}")
        endif()
        math(EXPR header_offset "${header_offset} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
endforeach()
