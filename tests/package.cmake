# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# The packaging check (tests/package/), label package, which the test
# presets leave out: run it as root after test-all,
#
#   ctest --test-dir build/test -L package -j "$(nproc)"
#
# package.release makes the release once (packaging/release.sh) for every
# test that checks it. Then each kind of download, and each CPU's, is a
# test of its own, side by side, against the programs that the matrix ran,
# and package.reproducible rebuilds the release from its source archive
# (packaging/rebuild.py). In a run of every test, the release is made
# after the rest, the matrix among them. A machine that
# lacks a tool that they run has package.not_run in their place, naming the
# Debian packages it lacks.
# What they need: the programs and the modules of Debian's Python that the
# table of tools (cmake/tools.txt) says the release needs, each with its
# Debian package; and each CPU's toolchain.
altsum_tools(package_tools needed-by release)
altsum_linux_cpus(package_cpus)
foreach(deb IN LISTS package_cpus)
    altsum_linux_cpu(deb ${deb} FOUND found triple triple toolchain toolchain)
    list(APPEND package_tools ${triple}-g++ program ${toolchain})
endforeach()
set(missing_packages)
while(package_tools)
    list(POP_FRONT package_tools tool kind package)
    set(failed FALSE)
    if(kind STREQUAL "program")
        find_program(package_tool_${tool} ${tool} NO_CACHE)
        if(NOT package_tool_${tool})
            set(failed TRUE)
        endif()
    elseif(kind STREQUAL "module")
        execute_process(COMMAND /usr/bin/python3 -c "import ${tool}" RESULT_VARIABLE failed
            OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(failed)
        list(APPEND missing_packages ${package})
    endif()
endwhile()
if(missing_packages)
    list(REMOVE_DUPLICATES missing_packages)
    list(JOIN missing_packages " " missing_packages)
    add_test(NAME package.not_run COMMAND sh -c
        "echo 'the packaging check not run: apt-get install ${missing_packages}'; [ -z \"$CI\" ] && exit 77; exit 1")
    set_tests_properties(package.not_run PROPERTIES SKIP_RETURN_CODE 77 LABELS package TIMEOUT ${test_timeout})
    return()
endif()

get_property(tests_before DIRECTORY PROPERTY TESTS)
add_test(NAME package.release
    COMMAND sh -c "umask 022 && exec env TZ=UTC LC_ALL=C bash packaging/release.sh"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(package.release PROPERTIES FIXTURES_SETUP package.release)
set_tests_properties(package.release PROPERTIES
    LABELS package TIMEOUT ${release_timeout} DEPENDS "${tests_before}")

function(add_package_test name)
    add_test(NAME package.${name} COMMAND ${unittest_run} ${ARGN})
    set_tests_properties(package.${name} PROPERTIES LABELS package FIXTURES_REQUIRED package.release
        SKIP_RETURN_CODE ${unittest_skipped} TIMEOUT ${package_timeout})
endfunction()

foreach(deb IN LISTS package_cpus)
    altsum_linux_cpu(deb ${deb} FOUND found rpm rpm processor processor)
    add_package_test(deb.${deb} package.test_deb.Deb_${deb})
    add_package_test(tarball.${deb} package.test_tarball.Tarball_${processor})
    if(rpm)
        add_package_test(rpm.${deb} package.test_rpm.Rpm_${rpm})
    endif()
endforeach()
add_package_test(zip package.test_windows.Zip)
add_package_test(msi package.test_windows.Installer)
foreach(case for_the_user for_every_user for_every_user_in_another_folder upgrade downgrade)
    add_package_test(wine.${case} package.test_wine_install.WineInstall.test_${case})
endforeach()
foreach(check IN ITEMS "sums;Sums" "modes;Modes" "source_archive;SourceArchive" "lintian;Lintian"
        "fortify;Fortify" "provenance;Provenance")
    list(GET check 0 name)
    list(GET check 1 class)
    add_package_test(${name} package.test_release.${class})
endforeach()

# The rebuild that a distributor runs (packaging/rebuild.py), on a copy of
# the release made elsewhere: from its source archive alone, in a fresh
# folder deep in another, under another umask, time zone and locale, it
# must give every download the same.
set(rebuild ${CMAKE_CURRENT_BINARY_DIR}/package-rebuild)
add_test(NAME package.reproducible
    COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && cp -R \"$2/build/dist\" \"$1/release\" && cd \"$1\" && umask 077 && exec env TZ=Pacific/Auckland LC_ALL=C.UTF-8 /usr/bin/python3 \"$2/packaging/rebuild.py\" release --work \"$1/a/deeper/path/for/the/rebuild\""
        sh ${rebuild} ${PROJECT_SOURCE_DIR})
set_tests_properties(package.reproducible PROPERTIES LABELS package FIXTURES_REQUIRED package.release
    TIMEOUT ${release_timeout})

# The source archive built as distributions build it, each build a test of
# its own, side by side (test_distributions.py, whose distributions.py
# names the builds and the CPUs that each takes): each must run the tests
# that a plain build has, the everyday tests.
set(distributions ${CMAKE_CURRENT_SOURCE_DIR}/package/distributions.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${distributions})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=${CMAKE_CURRENT_SOURCE_DIR}
        ${ALTSUM_TEST_PYTHON} -c "from package import distributions as d; print(d.JOBS, *d.BUILDS)"
    OUTPUT_VARIABLE distribution_builds OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(distribution_builds)
list(POP_FRONT distribution_builds distribution_jobs)
list(JOIN everyday_tests " " plain_tests)
foreach(build IN LISTS distribution_builds)
    add_package_test(distribution.${build} package.test_distributions.Build_${build})
    set_tests_properties(package.distribution.${build} PROPERTIES
        ENVIRONMENT "ALTSUM_PLAIN_TESTS=${plain_tests}" PROCESSORS ${distribution_jobs})
endforeach()
add_package_test(distribution.without_googletest package.test_distributions.WithoutGoogleTest)
set_tests_properties(package.distribution.without_googletest PROPERTIES PROCESSORS ${distribution_jobs})

# What a person sees who double-clicks the Windows installer, under Wine
# and Xvfb, with screenshots of its pages in build/installer-screenshots
# (test_installer_ui.py): each walk through the pages is a test of its own,
# side by side, with a Wine prefix and a display of its own; the pages as
# the tables give them are one more.
foreach(walk install_run_and_remove second_run_repairs_then_removes options_into_another_folder_without_path
        cancel_during_progress_asks_first quiet_shows_nothing)
    add_package_test(installer_ui.${walk} package.test_installer_ui.DoubleClicked.test_${walk})
endforeach()
add_package_test(installer_ui.pages -x DoubleClicked package.test_installer_ui)
# The rebuild keeps every core busy for as long as it builds, and Wine's
# tests are the ones that a busy machine upsets (a cmd that fails with
# "ShellExecuteEx failed"): it comes after them.
get_property(package_tests DIRECTORY PROPERTY TESTS)
list(FILTER package_tests INCLUDE REGEX "^package\\.(wine|installer_ui)\\.")
set_tests_properties(package.reproducible PROPERTIES DEPENDS "${package_tests}")
