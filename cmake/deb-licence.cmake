# Run by CPack before it packs the staged tree (CPACK_PRE_BUILD_SCRIPTS). A
# Debian package gives its licence in /usr/share/doc/altsum/copyright, which
# holds the whole text; a second copy there is one that Debian asks packages
# not to ship. The RPM, packed from a tree of its own, keeps LICENSE and
# marks it as its %license.
if(CPACK_GENERATOR STREQUAL "DEB")
    file(GLOB licence "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/doc/altsum/LICENSE")
    file(REMOVE ${licence})
endif()
