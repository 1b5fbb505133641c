# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# The table of Linux CPUs, linux-cpus.txt beside this file, for CMake, as
# its one reader, linux-cpus.sh, gives it.
set(ALTSUM_LINUX_CPUS_TABLE ${CMAKE_CURRENT_LIST_DIR}/linux-cpus.txt)
set(ALTSUM_LINUX_CPUS_READER ${CMAKE_CURRENT_LIST_DIR}/linux-cpus.sh)

function(altsum_linux_cpus_read out)
    execute_process(COMMAND sh ${ALTSUM_LINUX_CPUS_READER} ${ARGN}
        OUTPUT_VARIABLE output RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "linux-cpus.sh ${ARGN} failed")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

# altsum_linux_cpu(<column> <value> FOUND <found> [<column> <variable>]...)
#
# Finds the row whose <column> is <value>: sets <found> to whether there is
# one, and each <variable> to that row's <column>, "" for "-".
function(altsum_linux_cpu column value)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "FOUND" "")
    altsum_linux_cpus_read(row cmake ${column} "${value}")
    set(${arg_FOUND} FALSE PARENT_SCOPE)
    if(row STREQUAL "")
        return()
    endif()
    # Sets cpu_<column> for each column.
    cmake_language(EVAL CODE "${row}")
    set(pairs ${arg_UNPARSED_ARGUMENTS})
    while(pairs)
        list(POP_FRONT pairs wanted variable)
        if(NOT DEFINED cpu_${wanted})
            message(FATAL_ERROR "${ALTSUM_LINUX_CPUS_TABLE} has no column ${wanted}")
        endif()
        set(${variable} "${cpu_${wanted}}" PARENT_SCOPE)
    endwhile()
    set(${arg_FOUND} TRUE PARENT_SCOPE)
endfunction()

# Sets out to the Debian names of every CPU in the table, in its order.
function(altsum_linux_cpus out)
    altsum_linux_cpus_read(names column deb)
    string(STRIP "${names}" names)
    string(REPLACE "\n" ";" names "${names}")
    set(${out} ${names} PARENT_SCOPE)
endfunction()
