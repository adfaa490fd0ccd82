// The window messages the manager takes and sends by number (the registered ones go by name).
#pragma once

#include <cstdint>

namespace kxmanager {

inline constexpr uint32_t WM_SEND_REQUEST = 0x400 + 21;
inline constexpr uint32_t WM_MANAGER_CLOSE = 0x400 + 30;
inline constexpr uint32_t WM_SET_BACKGROUND_COLOR = 0x400 + 33;
inline constexpr uint32_t WM_OPEN_VIEW_FILE = 0x400 + 35;
inline constexpr uint32_t WM_VOICE_DEVICE_CHANGED = 0x400 + 36;
inline constexpr uint32_t WM_MANAGER_CLOSED = 0x400 + 40;
inline constexpr uint32_t WM_LANGUAGE_CHANGED = 0x400 + 99;

inline constexpr const char* kManagerWindowClass = "TManagerMainForm";
inline constexpr const char* kMainProgramWindowClass = "TKXForm1";

// Registered at start-up in this order.
inline constexpr const char* kRegisteredMessageNames[] = {"KXCloseAllApplMes", "KXCheckFileExist",
                                                          "KXChangeOnlineUserMes", "KXChangeUserListMes",
                                                          "KXChangeSelectionsInTree"};

}  // namespace kxmanager
