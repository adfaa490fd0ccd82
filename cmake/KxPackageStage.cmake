# Run by cpack on the staged tree before it is packed: the uninstaller's menu entry and its icon
# serve the setup wizard's installs only.
file(GLOB_RECURSE entries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/applications/movrafax-kxuninst.desktop"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/icons/hicolor/scalable/apps/movrafax-uninstall.svg")
file(REMOVE ${entries})
