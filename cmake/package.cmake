# The Debian package made by CPack from the install.

set(CPACK_PACKAGE_NAME tarvelo)
set(CPACK_PACKAGE_VENDOR "The Tarvelo developers")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARVELO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stone-pushing puzzle for two players at one screen")
set(CPACK_PACKAGE_DESCRIPTION "Two players take turns at one computer, pushing stones into a five by five
board from fifteen entry slots around it. Every straight run of three to
five equal stones vanishes and scores for the player on move; further runs
of the same move count more. The first player to lead by the chosen
difference wins, and the last ten results are kept. An optional move clock
keeps the game moving.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Loaded at run time, so the library scan cannot see them: the X11 and the
# Wayland platform plugins and the fonts the labels ask for. The library scan
# finds SQLite but asks for the oldest version with the functions called; the
# match database's tables are STRICT, which SQLite reads from 3.37 on.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-wayland, fonts-liberation, libsqlite3-0 (>= 3.37)")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-options.cmake)
include(CPack)
