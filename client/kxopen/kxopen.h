// libkxopen.so: the warning tips box of the desktop programs. The single declaration of every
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
