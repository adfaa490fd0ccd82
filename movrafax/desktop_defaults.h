// The desktop's own choice of program for a kind of file, through xdg (xdg-mime and the
// applications' .desktop entries).
#pragma once

#include <string>

namespace movrafax {

// The Exec line of `desktopFile` without its field codes (%f, %U ...), empty when there is none.
std::string DesktopEntryCommand(const std::string& desktopFile);
// The command of the desktop's default application for `mimeType` ("image/tiff"); empty when
// there is none or it runs in a terminal.
std::string DesktopDefaultCommand(const std::string& mimeType);
// The text editor's program (a full path): the desktop's default for plain text, else the first
// usual editor on PATH; empty when there is none.
std::string DefaultTextEditor();

}  // namespace movrafax
