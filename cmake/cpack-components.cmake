# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Run by CPack for each generator of a Linux CPU's build (through
# CPACK_PROJECT_CONFIG_FILE, with altsum_build set): which parts of the
# build's install tree the download holds (cmake/packaging.cmake names them):
# the .deb, which the External generator stages, the RPM and the tarball.
# Windows' .zip and installer each hold all of it.
if(CPACK_GENERATOR STREQUAL "External")
    set(components program debian)
    # Installed under /usr, as CPack's own RPM generator installs.
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
elseif(CPACK_GENERATOR STREQUAL "RPM")
    set(components program rpm)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
    set(components tarball)
else()
    return()
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS)
foreach(component IN LISTS components)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${altsum_build}" altsum ${component} /)
endforeach()
