# The Debian package (cpack -G DEB from the build directory): what `cmake --install` puts under
# /usr. Its library dependencies come from the installed program itself (dpkg-shlibdeps), so they
# name runtime packages only; the xcb platform plugin ships in libqt6gui6, which the program links.
# The fonts are loaded by name through fontconfig, and Qt's Slovenian texts by the program at
# start-up, so nothing links them: they are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vedrun)
set(CPACK_PACKAGE_CONTACT "VEDRUN developers")
set(CPACK_PACKAGE_DESCRIPTION
    "A one-window SQL console for SQLite, PostgreSQL, MariaDB and ODBC databases; its interface speaks\
 Slovenian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-translations-l10n")
# unixODBC's runtime library (libodbc2) comes from dpkg-shlibdeps; the drivers are the user's pick.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
    "tdsodbc, odbc-mariadb, odbc-mdbtools, odbc-postgresql, libsqliteodbc")
include(CPack)
