# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Reads the table of Linux CPUs, linux-cpus.txt beside this file (which says
# what each column holds).
set(ALTSUM_LINUX_CPUS_TABLE ${CMAKE_CURRENT_LIST_DIR}/linux-cpus.txt)
set(altsum_linux_cpu_columns deb triple processor rpm toolchain qemu qemu_model baseline protection tarball beyond)

# Sets <prefix>_<column> in the caller for every column of the row whose
# <column> is <value>, with "" for "-", and <prefix>_found to whether there
# is such a row.
function(altsum_linux_cpu column value prefix)
    file(STRINGS ${ALTSUM_LINUX_CPUS_TABLE} rows REGEX "^[^#]")
    list(FIND altsum_linux_cpu_columns ${column} key)
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" fields "${row}")
        list(TRANSFORM fields STRIP)
        list(GET fields ${key} field)
        if(NOT field STREQUAL value)
            continue()
        endif()
        foreach(name field IN ZIP_LISTS altsum_linux_cpu_columns fields)
            if(field STREQUAL "-")
                set(field "")
            endif()
            set(${prefix}_${name} "${field}" PARENT_SCOPE)
        endforeach()
        set(${prefix}_found TRUE PARENT_SCOPE)
        return()
    endforeach()
    set(${prefix}_found FALSE PARENT_SCOPE)
endfunction()

# Sets out to the Debian names of every CPU in the table, in its order.
function(altsum_linux_cpus out)
    file(STRINGS ${ALTSUM_LINUX_CPUS_TABLE} rows REGEX "^[^#]")
    list(TRANSFORM rows REPLACE "^ *([^ |]+).*" "\\1")
    set(${out} ${rows} PARENT_SCOPE)
endfunction()
