# `make deb`: a Debian package of the programs and their manual pages under
# /usr, built by CPack from the same install rules as `cmake --install`.
# What only the package installs (the link file in /etc, the documentation a
# Debian package carries) is the component "debian", which a plain install
# leaves out.
set(package_dir ${PROJECT_SOURCE_DIR}/packaging)
set(doc_dir share/doc/kvusers)

# The package's changelog, compressed as Debian wants it; the same bytes on
# every build.
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
                   COMMAND gzip -9n -c ${package_dir}/changelog > ${changelog_gz}
                   DEPENDS ${package_dir}/changelog VERBATIM)
add_custom_target(kv_package_files ALL DEPENDS ${changelog_gz})

# kvusers reads kvlink.dir beside itself; in a package that is a link to the
# configuration file in /etc, which the administrator may change.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK /etc/kvusers/kvlink.dir ${CMAKE_BINARY_DIR}/packaging/kvlink.dir SYMBOLIC)
install(FILES ${package_dir}/kvlink.dir DESTINATION /etc/kvusers COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kvlink.dir DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${package_dir}/lintian-overrides DESTINATION share/lintian/overrides RENAME kvusers
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${package_dir}/copyright ${package_dir}/README.Debian ${changelog_gz}
        DESTINATION ${doc_dir} COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvusers)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Everything a plain install installs, and the package's own component.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};kvusers;ALL;/;${CMAKE_BINARY_DIR};kvusers;debian;/")
set(KV_PACKAGE_MAINTAINER "kvusers developers <kvusers@example.org>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${KV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "administers the shared user control file of the K&V report writer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "kvusers is a full-screen 80x25 terminal program that adds, deletes and\n"
    "unlocks the seats of a network installation of the K&V report writer in\n"
    "its shared user control file, KVUSERS.DAT, and shows who uses them.\n"
    "kvstation stands in for the report writer on a workstation and checks,\n"
    "lists and monitors the file from scripts.")
list(JOIN CPACK_DEBIAN_PACKAGE_DESCRIPTION "" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS adduser)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${package_dir}/postinst ${package_dir}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
