# The Debian package: `cpack -G DEB` in the build folder installs the rules of KxInstall.cmake with
# the prefix /usr and packs them. Depends: what dpkg-shlibdeps finds the programs linked with, and
# the programs the suite runs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME movrafax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fax, voice mail and answering machine suite")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Fax, voice mail and answering machine suite
 An engine that owns the modems and runs the fax protocols (Class 1, 2 and 2.0), voice menus,
 answering scripts and the schedule; a virtual fax printer on CUPS; and desktop programs to send,
 view, file and configure.")
set(CPACK_PACKAGE_CONTACT "MovraFax developers <support@movrafax.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cups-client, ghostscript, pkexec, xdg-utils, shared-mime-info, desktop-file-utils")
# Qt's own dialog texts in Russian; without them those texts stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/install/package/postinst
                                       ${CMAKE_SOURCE_DIR}/install/package/prerm
                                       ${CMAKE_SOURCE_DIR}/install/package/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# dpkg removes the package: it has no uninstaller entry.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/KxPackageStage.cmake)
include(CPack)
