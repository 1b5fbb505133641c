# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# The table of tools, tools.txt beside this file, for CMake, as its one
# reader, tools.sh, gives it.
set(ALTSUM_TOOLS_TABLE ${CMAKE_CURRENT_LIST_DIR}/tools.txt)
set(ALTSUM_TOOLS_READER ${CMAKE_CURRENT_LIST_DIR}/tools.sh)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ALTSUM_TOOLS_TABLE})

# altsum_tools(<out> needed-by <word>)
# altsum_tools(<out> find <name>...)
#
# Sets out to the tools that the table says <word> needs, or to the tools
# <name>..., as a list of three items for each: the tool (or the name), its
# kind and its package. A name that the table has no row for is an error
# that names it.
function(altsum_tools out)
    execute_process(COMMAND sh ${ALTSUM_TOOLS_READER} ${ARGN}
        OUTPUT_VARIABLE rows ERROR_VARIABLE error RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${error}")
    endif()
    string(STRIP "${rows}" rows)
    string(REPLACE "\t" ";" rows "${rows}")
    string(REPLACE "\n" ";" rows "${rows}")
    set(${out} "${rows}" PARENT_SCOPE)
endfunction()
