# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Run by CPack's External generator for Windows
# (CPACK_EXTERNAL_PACKAGE_SCRIPT), once CPack has staged the files of the
# .zip and cmake/staged-modes-and-dates.cmake has set their modes and dates:
# makes the Windows installer from those very files, with Debian's msitools.
# wixl writes the tables that packaging/windows/altsum.wxs describes;
# msibuild adds, through the database's own SQL, what wixl cannot write:
# each component's condition, which says which scope installs it, and the
# PATH entry of each scope (the Environment table).
#
# The package is the same from every build of one commit: its product code
# is derived from the upgrade code and the version, and its package code
# from those and the files it holds; wixl, which dates the package by the
# clock, runs under faketime at SOURCE_DATE_EPOCH (msibuild keeps those
# dates); and the cabinet's file
# times are the staged files', in UTC (the options file sets TZ).
#
# Besides CPack's variables, it reads those of the options file
# (cmake/packaging.cmake): altsum_source, altsum_msi_file and
# altsum_msi_upgrade_code. cpack -R VERSION makes a package of another
# version from the same files, as the tests of upgrades do.
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
set(version "${CPACK_PACKAGE_VERSION}")
set(upgrade_code "${altsum_msi_upgrade_code}")
set(package "${CPACK_TOPLEVEL_DIRECTORY}/${altsum_msi_file}")

# Each step runs in the folder of the staged files, where wixl finds them.
# (execute_process, not a function of ours: a function's arguments would
# split the SQL at its semicolons.)
function(check_step failed step)
    if(failed)
        message(FATAL_ERROR "${step} could not make ${package}")
    endif()
endfunction()

# A product code for each version; a package code for each package.
string(UUID product_code NAMESPACE "${upgrade_code}" NAME "product ${version}" TYPE SHA1 UPPER)
file(GLOB files RELATIVE "${staged}" "${staged}/*")
list(SORT files)
set(contents "${version}")
foreach(file IN LISTS files)
    file(SHA256 "${staged}/${file}" sum)
    string(APPEND contents " ${file} ${sum}")
endforeach()
file(SHA256 "${altsum_source}/packaging/windows/altsum.wxs" sum)
string(UUID package_code NAMESPACE "${upgrade_code}" NAME "package ${contents} ${sum}" TYPE SHA1 UPPER)

string(TIMESTAMP build_time "%Y-%m-%d %H:%M:%S" UTC)
set(subject "altsum ${version}")
execute_process(COMMAND faketime -f "${build_time}" wixl --arch x64 --output "${package}"
    -D "Version=${version}" -D "ProductCode=${product_code}" -D "UpgradeCode=${upgrade_code}"
    -D "Manufacturer=${CPACK_PACKAGE_VENDOR}" -D "Description=${CPACK_PACKAGE_DESCRIPTION_SUMMARY}"
    "${altsum_source}/packaging/windows/altsum.wxs"
    WORKING_DIRECTORY "${staged}" RESULT_VARIABLE failed)
check_step("${failed}" wixl)

# The default scope, the user's, installs the user's tree; ALLUSERS=1 the
# machine's. Each appends its folder to its PATH ([~] is the value that
# PATH had) and takes it off again when it is removed (=-; * for the
# machine's).
execute_process(COMMAND msibuild "${package}" -q
    "UPDATE `Component` SET `Condition` = 'NOT (ALLUSERS = 1) OR REMOVE = \"ALL\"' WHERE `Component` = 'User'"
    "UPDATE `Component` SET `Condition` = 'ALLUSERS = 1 OR REMOVE = \"ALL\"' WHERE `Component` = 'Machine'"
    "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
    "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('UserPath', '=-PATH', '[~];[UserFolder]', 'User')"
    "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('MachinePath', '=-*PATH', '[~];[MachineFolder]', 'Machine')"
    RESULT_VARIABLE failed)
check_step("${failed}" "msibuild's tables")
execute_process(COMMAND msibuild "${package}" -s "${subject}" "${CPACK_PACKAGE_VENDOR}" "x64;1033" "{${package_code}}"
    RESULT_VARIABLE failed)
check_step("${failed}" "msibuild's summary")
set(CPACK_EXTERNAL_BUILT_PACKAGES "${package}")
