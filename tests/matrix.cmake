# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# The matrix of builds: each row is one call of add_matrix_row, which builds
# the program from the very preset that ships it, with what its tests need
# (ALTSUM_MATRIX_ROW), and runs the tests the row names through the row's
# launcher:
#
#   add_matrix_row(NAME PRESET preset RUN_WITH launcher... [MODEL model]
#       [BEYOND_MODEL model] TESTS test... NEEDS program... [CPU deb]
#       [EXPECT_VARIANT variant] [E2E_CASES pattern...])
#
#   RUN_WITH  "" to run the program directly; wine; or an emulator, with
#             its options (the tree of libraries to run with)
#   MODEL     the CPU model that the emulator runs as (-cpu)
#   BEYOND_MODEL a model that has the instruction beyond the baseline
#   CPU       the row of the table of Linux CPUs (cmake/linux-cpus.txt) that
#             the build is for, by its Debian name: the linux preset's
#             ALTSUM_CPU
#   TESTS     unit      every unit test
#             variants  sum's variants that this CPU runs, over every lane
#                       pattern: the narrowest up to EXPECT_VARIANT
#             choice    that sum takes EXPECT_VARIANT here
#             tarball_choice the same, in the tarball's program
#             e2e       the end-to-end suite, or the cases that E2E_CASES
#                       match
#             tarball_e2e the same, against the tarball's program
#             built_for_baseline that the programs are built for Debian's
#                       baseline of the CPU, as Debian's own <triple>-gcc
#                       defines it
#             model_refuses that the CPU model that the row runs as refuses
#                       an instruction beyond the baseline, which
#                       BEYOND_MODEL runs
#             documents the examples in the documents that this build
#                       writes (for Windows, those run with wine altsum.exe)
#             hardening that the program was compiled and linked with
#                       Debian's hardening and the CPU's control-flow
#                       protection
#   NEEDS     the programs that building and running the row take, besides
#             its launcher; without them the row is listed as not run, with
#             why (on CI, where nothing may be skipped, it fails)
#
# Rows that name the same preset, and for the linux preset the same CPU,
# share its build, in build/test-all/PRESET (for the linux preset,
# build/test-all/CPU), whose output is in CTest's log of its build test. All these tests
# carry the label "matrix".

include(${PROJECT_SOURCE_DIR}/cmake/tools.cmake)
set(matrix_dir ${PROJECT_SOURCE_DIR}/build/test-all)
set(build_preset sh ${CMAKE_CURRENT_SOURCE_DIR}/build-preset.sh)

# The rows were made from the table of Linux CPUs as it stood when this tree
# was configured: once the table has changed, every row's build refuses to
# run until the tree is configured again (its next build does that).
configure_file(${ALTSUM_LINUX_CPUS_TABLE} ${CMAKE_CURRENT_BINARY_DIR}/linux-cpus.configured COPYONLY)
add_test(NAME matrix.table_unchanged
    COMMAND sh -c "cmp -s \"$1\" \"$2\" || { echo \"the table of Linux CPUs has changed since \
this tree was configured: build it again (cmake --build ${PROJECT_BINARY_DIR}) to run its rows\"; exit 1; }"
        sh ${ALTSUM_LINUX_CPUS_TABLE} ${CMAKE_CURRENT_BINARY_DIR}/linux-cpus.configured)
set_tests_properties(matrix.table_unchanged PROPERTIES
    FIXTURES_SETUP matrix.table LABELS matrix TIMEOUT ${test_timeout})
# And that check fails once the table has changed (table-check-test.cmake).
add_test(NAME matrix.table_check_sees_a_change
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DTABLE=${ALTSUM_LINUX_CPUS_TABLE}
        -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/table-check
        -P ${CMAKE_CURRENT_SOURCE_DIR}/table-check-test.cmake)
set_tests_properties(matrix.table_check_sees_a_change PROPERTIES LABELS matrix TIMEOUT ${test_timeout})

# The test that builds DIR from PRESET, for the Linux CPU CPU where it is
# the linux preset's, with the further cache settings in ARGN, once; its
# fixture is build.NAME.
function(add_preset_build name preset cpu dir)
    if(TEST build.${name})
        return()
    endif()
    add_test(NAME build.${name} COMMAND env ALTSUM_CPU=${cpu} ${build_preset} ${preset} ${dir} ${ARGN}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(build.${name} PROPERTIES FIXTURES_SETUP build.${name}
        FIXTURES_REQUIRED matrix.table LABELS matrix TIMEOUT ${build_timeout})
endfunction()

# Sets out to the Debian package that has PROGRAM, which a row needs: a
# program of the CPU's cross toolchain comes with its TOOLCHAIN package (the
# table of Linux CPUs'), any other with the one that the table of tools
# gives it.
function(debian_package_of program triple toolchain out)
    if(triple AND program MATCHES "^${triple}-")
        set(package ${toolchain})
    else()
        altsum_tools(found find ${program})
        list(GET found 2 package)
    endif()
    set(${out} ${package} PARENT_SCOPE)
endfunction()

# The row NAME, listed as not run because this machine lacks what it needs.
function(add_row_not_run name reason)
    add_test(NAME ${name}.not_run
        COMMAND sh -c "echo \"${name} not run: ${reason}\"; [ -z \"\$CI\" ] && exit 77; exit 1")
    set_tests_properties(${name}.not_run PROPERTIES
        SKIP_RETURN_CODE 77 LABELS matrix TIMEOUT ${test_timeout})
endfunction()

function(add_matrix_row name)
    cmake_parse_arguments(PARSE_ARGV 1 arg ""
        "PRESET;CPU;EXPECT_VARIANT;MODEL;BEYOND_MODEL" "RUN_WITH;TESTS;NEEDS;E2E_CASES")
    altsum_linux_cpu(deb "${arg_CPU}" FOUND cpu_found triple cpu_triple protection cpu_protection
        toolchain cpu_toolchain)
    set(emulator ${arg_RUN_WITH})
    set(launcher ${arg_RUN_WITH})
    # The program that runs the row's programs, where one does.
    set(launcher_program)
    if(launcher)
        list(GET launcher 0 launcher_program)
    endif()
    if(arg_MODEL)
        list(INSERT launcher 1 -cpu ${arg_MODEL})
    endif()

    set(missing)
    set(packages)
    foreach(program IN LISTS launcher_program arg_NEEDS)
        string(MAKE_C_IDENTIFIER "found_${program}" found)
        find_program(${found} ${program})
        if(NOT ${found})
            list(APPEND missing ${program})
            debian_package_of(${program} "${cpu_triple}" "${cpu_toolchain}" package)
            list(APPEND packages ${package})
        endif()
    endforeach()
    if(missing)
        list(JOIN missing ", " missing)
        list(REMOVE_DUPLICATES packages)
        list(JOIN packages " " packages)
        add_row_not_run(${name} "this machine has no ${missing} (apt-get install ${packages})")
        return()
    endif()

    # The linux preset's build is the CPU's, named after it.
    if(arg_PRESET STREQUAL "linux")
        set(build ${arg_CPU})
    else()
        set(build ${arg_PRESET})
    endif()
    set(dir ${matrix_dir}/${build})
    set(for_the_row -DBUILD_TESTING=ON -DALTSUM_MATRIX_ROW=ON)
    set(fixtures build.${build})
    set(program ${dir}/altsum)
    set(unit_tests ${dir}/tests/unit_tests)
    set(c_library glibc)
    list(TRANSFORM arg_E2E_CASES PREPEND "-k;" OUTPUT_VARIABLE e2e_selection)
    set(failing_close_env LD_PRELOAD=${dir}/tests/libclose_fails.so)
    set(wine_environment)
    set(unit_filter -${choice_cases})
    set(timeout ${test_timeout})
    set(modules ${e2e_modules})

    if(launcher_program STREQUAL "wine")
        # GoogleTest needs std::mutex, which only MinGW-w64's POSIX thread
        # model has: the unit tests are built against that, in a tree of
        # their own; the program, as it ships, against the win32 model.
        set(unit_dir ${matrix_dir}/${build}-unit-tests)
        add_preset_build(${build}-unit-tests ${arg_PRESET} "" ${unit_dir} ${for_the_row}
            --toolchain ${PROJECT_SOURCE_DIR}/cmake/clang-mingw-w64-x86_64-posix.cmake)
        set(for_the_row)
        set(program ${dir}/altsum.exe)
        set(unit_tests ${unit_dir}/tests/unit_tests.exe)
        set(c_library msvcrt)
        list(APPEND e2e_selection -x ${linux_only_cases})
        set(failing_close_env)
        set(timeout ${emulated_test_timeout})
        set(modules ${emulated_e2e_modules})

        # One Wine prefix for the row, readied before its tests and stopped
        # after them (wine-server.sh).
        set(prefix ${matrix_dir}/${name}-wineprefix)
        set(wine_environment WINEPREFIX=${prefix} WINEDEBUG=-all)
        set(launcher env ${wine_environment} ${launcher})
        add_test(NAME ${name}.wine_start
            COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wine-server.sh start ${prefix} ${program})
        add_test(NAME ${name}.wine_stop
            COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wine-server.sh stop ${prefix})
        set_tests_properties(${name}.wine_start PROPERTIES
            FIXTURES_SETUP ${name}.wine FIXTURES_REQUIRED build.${build}
            LABELS matrix TIMEOUT ${wine_prefix_timeout})
        set_tests_properties(${name}.wine_stop PROPERTIES
            FIXTURES_CLEANUP ${name}.wine LABELS matrix TIMEOUT ${test_timeout})
        list(APPEND fixtures build.${build}-unit-tests ${name}.wine)
    elseif(launcher_program MATCHES "^qemu-")
        # Only the emulated program may load the library, not QEMU itself.
        set(failing_close_env QEMU_SET_ENV=${failing_close_env})
        # The sums over the whole 32-bit range run once under an emulator, in
        # the end-to-end suite's worst case (numbers/*/largest).
        string(APPEND unit_filter ":${whole_range_cases}")
        set(timeout ${emulated_test_timeout})
        set(modules ${emulated_e2e_modules})
    endif()
    add_preset_build(${build} ${arg_PRESET} "${arg_CPU}" ${dir} ${for_the_row})

    # The variants this CPU runs: the narrowest up to the one it must take.
    set(variants)
    foreach(variant IN LISTS variants_built)
        list(APPEND variants ${variant})
        if(variant STREQUAL arg_EXPECT_VARIANT)
            break()
        endif()
    endforeach()

    set(tests)
    foreach(kind IN LISTS arg_TESTS)
        set(test ${name}.${kind})
        if(kind STREQUAL "unit")
            add_test(NAME ${test} COMMAND ${run_gtest} ${launcher} ${unit_tests}
                --gtest_filter=${unit_filter})
        elseif(kind STREQUAL "variants")
            list(TRANSFORM variants PREPEND ${lane_pattern_case} OUTPUT_VARIABLE cases)
            list(JOIN cases ":" filter)
            add_test(NAME ${test} COMMAND ${run_gtest} ${launcher} ${unit_tests}
                --gtest_filter=${filter})
        elseif(kind STREQUAL "choice")
            add_test(NAME ${test} COMMAND ${run_gtest} ${launcher} ${unit_tests}
                --gtest_filter=${choice_cases})
            set_tests_properties(${test} PROPERTIES
                ENVIRONMENT ALTSUM_EXPECTED_VARIANT=${arg_EXPECT_VARIANT})
        elseif(kind STREQUAL "tarball_choice")
            add_test(NAME ${test} COMMAND ${launcher} ${dir}/tests/sum_choice_probe
                ${arg_EXPECT_VARIANT})
        elseif(kind STREQUAL "e2e")
            add_test(NAME ${test} COMMAND ${unittest_run} ${e2e_selection} ${modules})
            e2e_environment(environment ${c_library} ${timeout} "${failing_close_env}"
                ${launcher} ${program})
            set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}"
                SKIP_RETURN_CODE ${unittest_skipped})
        elseif(kind STREQUAL "tarball_e2e")
            # It links musl, statically: no preloaded library reaches it.
            add_test(NAME ${test} COMMAND ${unittest_run} ${e2e_selection}
                -x ${failing_close_case} ${modules})
            e2e_environment(environment musl ${timeout} "" ${launcher} ${dir}/static/altsum)
            set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}"
                SKIP_RETURN_CODE ${unittest_skipped})
        elseif(kind STREQUAL "built_for_baseline")
            add_test(NAME ${test} COMMAND ${ALTSUM_TEST_PYTHON}
                ${CMAKE_CURRENT_SOURCE_DIR}/baseline_attributes.py ${arg_CPU} ${program}
                ${dir}/static/altsum)
        elseif(kind STREQUAL "model_refuses")
            add_test(NAME ${test} COMMAND ${ALTSUM_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/model_refuses.py
                ${dir}/tests/beyond_baseline ${arg_MODEL} ${arg_BEYOND_MODEL} ${emulator})
        elseif(kind STREQUAL "documents")
            add_test(NAME ${test}
                COMMAND env ${wine_environment} ALTSUM_PROGRAM=${program}
                    ${unittest_run} test_documents.Examples)
            set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE ${unittest_skipped})
        elseif(kind STREQUAL "hardening")
            add_test(NAME ${test}
                COMMAND ${ALTSUM_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/hardening.py ${dir} ${arg_CPU}
                    ${cpu_triple} ${cpu_protection})
        else()
            message(FATAL_ERROR "row ${name}: no such tests: ${kind}")
        endif()
        list(APPEND tests ${test})
    endforeach()
    set_tests_properties(${tests} PROPERTIES
        FIXTURES_REQUIRED "${fixtures}" LABELS matrix TIMEOUT ${timeout})
endfunction()
