// libkxopen.so: the open-message dialog and the warning tips box of the desktop programs. The single declaration of every
// export; the programs load the library from the program folder for one call and bind the export
// by name. Texts passed in are Windows-1251, as the programs' records carry them.
#pragma once

#include <stdint.h>

#include "platform/binder/exports.h"

// Shows the warning tip `text` of `kind` modally, centred on the screen point (x, y), and returns
// the button chosen: 1 OK, 2 Cancel (also Escape), 6 Yes, 7 No. The buttons follow the kind (0 OK
// and help; 1 and 4 Yes and No; 2 and 3 Yes, No and Cancel; 100 OK alone; 101, 102, 104, 105 and
// 300-303 OK alone with "do not show again"; kind 302 has a help link). Unless a kind 2-4 tip was
// cancelled, [Tips] LastRes<kind> of movrafax.ini gets the result and HideTips<kind> true when the
// user ticked "do not show again". 2 when no box can be shown (no application).
KX_EXPORT int32_t ShowWarningTipEx(int32_t kind, int32_t x, int32_t y, const char* text);
typedef int32_t (*ShowWarningTipExProc)(int32_t kind, int32_t x, int32_t y, const char* text);

// The open-message dialog of `kind` (0-14: the title and file-type filters; 6 saves under a new
// name in the given file's format) started at the Windows-1251 name in `fileName`: an existing
// file is selected, else its folder (or the sent folder) is listed. With a choice the chosen
// native path, NUL-terminated, replaces the name and the result is 1. 0 when the user cancelled,
// when no dialog can be shown (no application), or when the chosen name does not fit `size` bytes
// or Windows-1251 (the user is told; a cut name would name another file). `owner` is not used: the
// dialog stands over the program's active window.
KX_EXPORT int32_t ExecuteOpenDlg(uint32_t owner, char* fileName, int32_t size, int32_t kind);
typedef int32_t (*ExecuteOpenDlgProc)(uint32_t owner, char* fileName, int32_t size, int32_t kind);

// The same over a name kept as a length byte and at most `maxLength` (at most 255) characters:
// the dialog starts at the name when it is not empty, else at `startFolder`; when that is neither
// a file nor a folder, at the sent folder. The two arguments after the folder are not used.
KX_EXPORT int32_t OF_Execute(uint8_t* fileName, int32_t maxLength, const char* startFolder, int32_t unused1,
                             int32_t unused2, int32_t kind);
typedef int32_t (*OF_ExecuteProc)(uint8_t* fileName, int32_t maxLength, const char* startFolder, int32_t unused1,
                                  int32_t unused2, int32_t kind);
