// What the log book window tells the other programs of the suite: requests to the main program,
// messages handed to the message manager (the running one, or one started for it), and the end
// of the engine's new-message blinking.
#pragma once

#include <stdint.h>

#include <string>

namespace logbook {

// Posts the message with wParam and lParam 0 to the main program's window (class TKXForm1, its
// caption beginning with the program title), bringing it to the front when asked; false when no
// such window runs.
bool PostToMainProgram(const std::string& programTitle, uint32_t message, uint64_t wParam, bool activate);
// Hands the file to a running message manager: [View] OpenFile, WM_OPEN_VIEW_FILE (wParam 1 for
// a voice file) and the manager to the front. False when none runs.
bool TryOpenInRunningManager(const std::string& path, bool voice);
// The running manager, or kxmanager of the program folder started with the file (and "/s" for a
// voice file). The start's error code, 0 on success.
int OpenInManager(const std::string& programFolder, const std::string& path, bool voice);
// Asks the engine's window of line 1 to stop the new-message blinking of its tray icon; false
// without an engine.
bool ClearEngineBlink();

}  // namespace logbook
