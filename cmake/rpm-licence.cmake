# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Run by CPack for each generator (through CPACK_PROJECT_CONFIG_FILE, with
# altsum_build set): for the RPM, its License, the licences of its program,
# which the RPM's notice gives as one SPDX expression from the program's
# link (packaging/notice.py).
if(NOT CPACK_GENERATOR STREQUAL "RPM")
    return()
endif()
set(licence_file "${altsum_build}/notices/rpm/licence")
if(NOT EXISTS "${licence_file}")
    message(FATAL_ERROR "${licence_file} is missing: the build makes it from the program's link")
endif()
file(STRINGS "${licence_file}" CPACK_RPM_PACKAGE_LICENSE LIMIT_COUNT 1)
