# The Debian package: `cpack -G DEB` in the build folder installs the rules of KxInstall.cmake with
# the prefix /usr, then the package's own component (install/package), and packs them. Depends:
# what dpkg-shlibdeps finds the programs linked with, the programs the suite runs, the sound
# library the engine loads at run time, the fonts of the fax header and cover pages, and
# systemd-sysusers, which makes the service's user.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME movrafax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The package's own revision, as its changelog.Debian names it.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fax, voice mail and answering machine suite")
# The long description only: cpack puts the summary before it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "An engine that owns the modems and runs the fax protocols (Class 1, 2
and 2.0), voice menus, answering scripts and the schedule; a virtual fax
printer on CUPS; and desktop programs to send, view, file and configure.")
set(CPACK_PACKAGE_CONTACT "MovraFax developers <support@movrafax.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cups-client, ghostscript, pkexec, xdg-utils, shared-mime-info, desktop-file-utils, libasound2, fonts-liberation2, systemd | systemd-sysusers")
# Qt's own dialog texts in Russian; without them those texts stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/install/package/postinst
                                       ${CMAKE_SOURCE_DIR}/install/package/prerm
                                       ${CMAKE_SOURCE_DIR}/install/package/postrm
                                       ${CMAKE_SOURCE_DIR}/install/package/conffiles)
# Every rule of the build, then the package's own component.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/" "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# dpkg removes the package: it has no uninstaller entry.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/KxPackageStage.cmake)
include(CPack)
