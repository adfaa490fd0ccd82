# The suite's install rules: one set for every way it is installed. `cmake --install` puts the
# files under its prefix, the Debian package (cmake/KxPackage.cmake) is made from the same rules
# with the prefix /usr, and a tree made with DESTDIR is the setup folder the setup wizard installs
# from: its setup.ini, written by the last rule, lists the files the rules installed.
#
# Files that name the prefix (menu entries, the autostart entry, the polkit action) are templates
# holding @KX_PREFIX@; each install writes them for its own prefix, and the privileged helper
# writes the same templates for the prefix the setup wizard chose. No rule runs a registration or
# privileged command, so every install works into a DESTDIR.

set(KX_INSTALL_PROGRAM_DIR lib/movrafax)
set(KX_CUPS_SERVERBIN /usr/lib/cups CACHE PATH "CUPS's folder of filters and backends")
# The engine controller starts with every desktop session, whatever the prefix.
set(KX_AUTOSTART_DIR /etc/xdg/autostart)
set(KX_ICON_DIR share/icons/hicolor/scalable/apps)
set(KX_PREFIX_FILE_DIR ${CMAKE_BINARY_DIR}/prefix-files)
# Files of the program folder that a user may edit in place: an install over them saves a
# changed copy first.
set(KX_SETUP_BACKUP_FILES modems.ini English.lng)

function(_kx_write_if_changed path text)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()

# kx_install_prefix_file(<name> MENU|AUTOSTART|POLKIT <template>)
# A file that names the install prefix as @KX_PREFIX@: a menu entry (share/applications), the
# autostart entry (the system's autostart folder) or the polkit action (share/polkit-1/actions).
function(kx_install_prefix_file name kind source)
  set(template ${KX_PREFIX_FILE_DIR}/${name}.in)
  if(NOT source STREQUAL template)
    file(READ ${source} text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    _kx_write_if_changed(${template} "${text}")
  endif()
  if(kind STREQUAL "MENU")
    set(destination "\${CMAKE_INSTALL_PREFIX}/share/applications")
    set_property(GLOBAL APPEND PROPERTY KX_PREFIX_NAMED_FILES share/applications/${name})
  elseif(kind STREQUAL "POLKIT")
    set(destination "\${CMAKE_INSTALL_PREFIX}/share/polkit-1/actions")
    set_property(GLOBAL APPEND PROPERTY KX_PREFIX_NAMED_FILES share/polkit-1/actions/${name})
  elseif(kind STREQUAL "AUTOSTART")
    set(destination "${KX_AUTOSTART_DIR}")
  else()
    message(FATAL_ERROR "kx_install_prefix_file: unknown kind ${kind}")
  endif()
  set_property(GLOBAL APPEND PROPERTY KX_PREFIX_FILES "${kind}|${name}")
  # Staged apart for each prefix and DESTDIR, so installs into several trees may run at once.
  install(CODE "
    string(MD5 _kx_tree \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(_kx_stage \"${KX_PREFIX_FILE_DIR}/staged-\${_kx_tree}\")
    file(READ \"${template}\" _kx_text)
    string(REPLACE \"@KX_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" _kx_text \"\${_kx_text}\")
    # A program's path in an Exec line is quoted only when the prefix needs it.
    string(REGEX MATCH \"[^-A-Za-z0-9/._+]\" _kx_odd \"\${CMAKE_INSTALL_PREFIX}\")
    if(_kx_odd)
      string(REPLACE \"@KX_QUOTE@\" \"\\\"\" _kx_text \"\${_kx_text}\")
    else()
      string(REPLACE \"@KX_QUOTE@\" \"\" _kx_text \"\${_kx_text}\")
    endif()
    file(WRITE \"\${_kx_stage}/${name}\" \"\${_kx_text}\")
    file(INSTALL DESTINATION \"${destination}\" TYPE FILE FILES \"\${_kx_stage}/${name}\")")
endfunction()

function(_kx_install_icon icon)
  get_property(done GLOBAL PROPERTY KX_INSTALLED_ICONS)
  if(NOT icon IN_LIST done)
    install(FILES ${CMAKE_SOURCE_DIR}/install/icons/${icon}.svg DESTINATION ${KX_ICON_DIR})
    set_property(GLOBAL APPEND PROPERTY KX_INSTALLED_ICONS ${icon})
  endif()
endfunction()

# kx_menu_entry(<file> PROGRAM <program> NAME <english> NAME_RU <russian> [COMMENT <english>]
#               [COMMENT_RU <russian>] ICON <icon of install/icons> [ARGS <arguments>...]
#               [MIME_TYPES <types>...] [CATEGORIES <categories>...])
# A menu entry that starts a program of the program folder; the arguments may hold the entry's
# field codes (%f, %F).
function(kx_menu_entry file)
  cmake_parse_arguments(E "" "PROGRAM;NAME;NAME_RU;COMMENT;COMMENT_RU;ICON" "ARGS;MIME_TYPES;CATEGORIES" ${ARGN})
  if(NOT E_CATEGORIES)
    set(E_CATEGORIES Telephony)
  endif()
  list(JOIN E_ARGS " " arguments)
  if(arguments)
    set(arguments " ${arguments}")
  endif()
  list(JOIN E_CATEGORIES ";" categories)
  set(text "[Desktop Entry]\nType=Application\nName=${E_NAME}\nName[ru]=${E_NAME_RU}\n")
  if(E_COMMENT)
    string(APPEND text "Comment=${E_COMMENT}\nComment[ru]=${E_COMMENT_RU}\n")
  endif()
  string(APPEND text "Exec=@KX_QUOTE@@KX_PREFIX@/${KX_INSTALL_PROGRAM_DIR}/${E_PROGRAM}@KX_QUOTE@${arguments}\n"
                     "Icon=@KX_PREFIX@/${KX_ICON_DIR}/${E_ICON}.svg\nTerminal=false\n"
                     "Categories=Network;${categories};\n")
  if(E_MIME_TYPES)
    list(JOIN E_MIME_TYPES ";" types)
    string(APPEND text "MimeType=${types};\n")
  endif()
  # Written here: a text with ";" would be cut into a list on its way through arguments.
  _kx_write_if_changed(${KX_PREFIX_FILE_DIR}/${file}.in "${text}")
  kx_install_prefix_file(${file} MENU ${KX_PREFIX_FILE_DIR}/${file}.in)
  _kx_install_icon(${E_ICON})
endfunction()

# kx_install_program(<target> [PERMISSIONS <permissions>...] [ENTRY <file> <kx_menu_entry options>])
# A program of the program folder, with its menu entry when it has one.
function(kx_install_program target)
  cmake_parse_arguments(P "" "ENTRY" "PERMISSIONS" ${ARGN})
  if(P_PERMISSIONS)
    install(TARGETS ${target} DESTINATION ${KX_INSTALL_PROGRAM_DIR} PERMISSIONS ${P_PERMISSIONS})
  else()
    install(TARGETS ${target} DESTINATION ${KX_INSTALL_PROGRAM_DIR})
  endif()
  if(P_ENTRY)
    kx_menu_entry(${P_ENTRY} PROGRAM ${target} ${P_UNPARSED_ARGUMENTS})
  endif()
endfunction()

# kx_install_library(<target>): a shared library of the program folder.
function(kx_install_library target)
  install(TARGETS ${target} LIBRARY DESTINATION ${KX_INSTALL_PROGRAM_DIR})
endfunction()

# kx_setup_data_file(<name>): a file of the program folder that the setup wizard also copies into
# the installing user's data folder, where the programs look for it.
function(kx_setup_data_file name)
  set_property(GLOBAL APPEND PROPERTY KX_SETUP_DATA_FILES ${name})
endfunction()

# The templates of the files that name the prefix, for the privileged helper, which writes them
# for the prefix the setup wizard chose.
function(_kx_write_prefix_file_table)
  get_property(files GLOBAL PROPERTY KX_PREFIX_FILES)
  set(rows "")
  foreach(entry IN LISTS files)
    string(REPLACE "|" ";" pair ${entry})
    list(GET pair 0 kind)
    list(GET pair 1 name)
    file(READ ${KX_PREFIX_FILE_DIR}/${name}.in text)
    string(SUBSTRING ${kind} 0 1 first)
    string(SUBSTRING ${kind} 1 -1 rest)
    string(TOLOWER ${rest} rest)
    string(APPEND rows "    {kPrefixFile${first}${rest}, \"${name}\", R\"kxtemplate(${text})kxtemplate\"},\n")
  endforeach()
  _kx_write_if_changed(${KX_PREFIX_FILE_DIR}/prefix_file_table.inc
    "// Made by cmake/KxInstall.cmake from the install rules: the files that name the prefix.\n${rows}")
endfunction()

# The last rule: setup.ini of the program folder, the setup folder's script. Its [file list] holds
# every file the rules installed under the prefix except those that name the prefix (the helper
# writes them for the chosen one); NeedDiskSpace is their size.
function(_kx_install_setup_script)
  get_property(named GLOBAL PROPERTY KX_PREFIX_NAMED_FILES)
  get_property(data_files GLOBAL PROPERTY KX_SETUP_DATA_FILES)
  string(TIMESTAMP date "%Y-%m-%d" UTC)
  set(script ${CMAKE_BINARY_DIR}/setup-script.cmake)
  configure_file(${CMAKE_SOURCE_DIR}/install/setup/setup_script.cmake.in ${script} @ONLY)
  install(SCRIPT ${script})
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _kx_write_prefix_file_table)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _kx_install_setup_script)
