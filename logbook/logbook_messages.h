// The window class of the log book window and the messages it takes and sends: its own WM_USER
// codes, those of the main program and the message manager it posts, and the registered
// messages of the suite, in the order the window registers them.
#pragma once

#include <stdint.h>

namespace logbook {

inline constexpr const char* kLogBookWindowClass = "TMainWindowLB";
inline constexpr const char* kMainProgramWindowClass = "TKXForm1";
inline constexpr const char* kManagerWindowClass = "TManagerMainForm";

// Taken by the log book window.
inline constexpr uint32_t WM_LOGBOOK_ACTIVATE = 0x400;
inline constexpr uint32_t WM_LOGBOOK_REFRESH = 0x41F;
inline constexpr uint32_t WM_LOGBOOK_RELOAD = 0x420;
inline constexpr uint32_t WM_SET_BACKGROUND_COLOR = 0x421;
inline constexpr uint32_t WM_LOGBOOK_SHOW_SEARCH = 0x422;
inline constexpr uint32_t WM_APPLY_JOURNAL_SETTINGS = 0x43D;
inline constexpr uint32_t WM_LANGUAGE_CHANGED = 0x463;

// Posted to the main program, the message manager and the engine's line window.
inline constexpr uint32_t WM_SEND_REQUEST = 0x400 + 21;
inline constexpr uint32_t WM_DIAL_REQUEST = 0x400 + 25;
inline constexpr uint32_t WM_SERVICE_LISTS_CHANGED = 0x400 + 24;
inline constexpr uint32_t WM_OPEN_VIEW_FILE = 0x400 + 35;
inline constexpr uint32_t WM_CLEAR_NEW_BLINK = 0x400 + 12;

enum TRegisteredMessage {
  rmChangeNewAttrBegin,
  rmChangeNewAttrEnd,
  rmCheckFileExist,
  rmCloseAll,
  rmChangeOnlineUser,
  rmChangeUserList,
  rmChangeSelectionsInTree,
  rmFillNewMessageList,
  kRegisteredMessageCount,
};
inline constexpr const char* kRegisteredMessageNames[kRegisteredMessageCount] = {
    "KXChangeNewAttrMesBegin", "KXChangeNewAttrMesEnd",    "KXCheckFileExist",        "KXCloseAllApplMes",
    "KXChangeOnlineUserMes",   "KXChangeUserListMes",      "KXChangeSelectionsInTree", "KXFillNewMessageListMes"};

// The broadcasts of the window wait this long for the answers.
inline constexpr int kBroadcastTimeoutMs = 1000;

}  // namespace logbook
