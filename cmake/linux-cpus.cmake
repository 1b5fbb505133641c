# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Reads the table of Linux CPUs, linux-cpus.txt beside this file (which says
# what each column holds), by the names its first line gives the columns.
set(ALTSUM_LINUX_CPUS_TABLE ${CMAKE_CURRENT_LIST_DIR}/linux-cpus.txt)

# Sets <out> to the fields of each line of the table that is not a comment,
# the column names first, each line as one string of ;-separated fields.
function(altsum_linux_cpus_lines out)
    file(STRINGS ${ALTSUM_LINUX_CPUS_TABLE} lines REGEX "^[^#]")
    set(split)
    foreach(line IN LISTS lines)
        string(REPLACE "|" ";" fields "${line}")
        list(TRANSFORM fields STRIP)
        list(JOIN fields "|" line)
        list(APPEND split "${line}")
    endforeach()
    set(${out} ${split} PARENT_SCOPE)
endfunction()

# Sets <prefix>_<column> in the caller for every column of the row whose
# <column> is <value>, with "" for "-", and <prefix>_found to whether there
# is such a row.
function(altsum_linux_cpu column value prefix)
    altsum_linux_cpus_lines(lines)
    list(POP_FRONT lines names)
    string(REPLACE "|" ";" names "${names}")
    list(FIND names ${column} key)
    if(key EQUAL -1)
        message(FATAL_ERROR "${ALTSUM_LINUX_CPUS_TABLE} has no column ${column}")
    endif()
    foreach(row IN LISTS lines)
        string(REPLACE "|" ";" fields "${row}")
        list(GET fields ${key} field)
        if(NOT field STREQUAL value)
            continue()
        endif()
        foreach(name field IN ZIP_LISTS names fields)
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
    altsum_linux_cpus_lines(lines)
    list(POP_FRONT lines)
    list(TRANSFORM lines REPLACE "\\|.*" "")
    set(${out} ${lines} PARENT_SCOPE)
endfunction()
