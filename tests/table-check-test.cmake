# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Checks that matrix.table_unchanged, as CTest has it in the tree BUILD_DIR,
# fails once the table of Linux CPUs has changed: it runs that test's very
# command, with the table in it replaced by a changed copy, and expects it to
# fail and say why; and with the table as it is, to pass.
#
#   cmake -DBUILD_DIR=... -DTABLE=... -DWORK_DIR=... -P table-check-test.cmake
execute_process(
    COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} --show-only=json-v1
        -R "^matrix\\.table_unchanged$"
    OUTPUT_VARIABLE json RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "ctest cannot list the tests of ${BUILD_DIR}")
endif()
string(JSON count LENGTH "${json}" tests)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "${BUILD_DIR} has ${count} tests named matrix.table_unchanged, not one")
endif()
string(JSON arguments_count LENGTH "${json}" tests 0 command)
math(EXPR last "${arguments_count} - 1")

# The test's command, once as it is and once with the changed table.
file(MAKE_DIRECTORY ${WORK_DIR})
set(changed_table ${WORK_DIR}/linux-cpus.txt)
file(READ ${TABLE} table)
file(WRITE ${changed_table} "${table}# a line that the configured tree has not seen\n")
set(as_it_is)
set(changed)
foreach(index RANGE ${last})
    string(JSON argument GET "${json}" tests 0 command ${index})
    # An argument stays one item of the list, whatever semicolons it holds.
    string(REPLACE ";" "\\;" argument "${argument}")
    list(APPEND as_it_is "${argument}")
    if(argument STREQUAL "${TABLE}")
        set(argument ${changed_table})
    endif()
    list(APPEND changed "${argument}")
endforeach()

execute_process(COMMAND ${as_it_is} RESULT_VARIABLE status OUTPUT_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "matrix.table_unchanged fails on the table as it is: ${output}")
endif()
execute_process(COMMAND ${changed} RESULT_VARIABLE status OUTPUT_VARIABLE output)
if(status EQUAL 0)
    message(FATAL_ERROR "matrix.table_unchanged passes on a table that changed after configure")
endif()
if(NOT output MATCHES "has changed since this tree was configured")
    message(FATAL_ERROR "matrix.table_unchanged fails on a changed table without saying why: ${output}")
endif()
message(STATUS "matrix.table_unchanged fails on a changed table, and says why")
