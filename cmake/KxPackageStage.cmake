# Run by cpack on the staged tree before it is packed: the uninstaller's menu entry serves the
# setup wizard's installs only.
file(GLOB_RECURSE entries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/applications/movrafax-kxuninst.desktop")
file(REMOVE ${entries})
