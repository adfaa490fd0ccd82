// The engine controller's relay: what the service engine leaves in a line record for the desktop
// (PendingNotice, the message manager flag, the Caller ID request) goes on as window messages to
// the main program and the message manager, the Caller ID window, or a desktop notification when
// no program window waits for it. And the tray menu's engine commands as command texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shared_records/line_record.h"

namespace kxaview {

inline constexpr uint32_t kWmEngineEvent = 0x40A;
inline constexpr uint32_t kWmEngineSettingChanged = 0x40B;
inline constexpr uint32_t kWmOpenViewFile = 0x423;
inline constexpr uint8_t kManagerNoticeBit = 0x01;  // controllerFlags: bring the message manager forward

// The desktop as the relay sees it; tests put their own in place.
struct RelayCalls {
    std::function<bool(uint32_t window, uint32_t message, uint64_t wParam, int64_t lParam)> post;
    std::function<uint32_t()> findManager;             // 0 when no message manager runs
    std::function<void(uint32_t window)> bringForward;
    std::function<void()> startManager;
    // The Caller ID window: number, window text, phonebook record (1121 bytes), line, mode.
    // Unset when the client library has no such window: the request then stays.
    std::function<void(const std::string&, const std::string&, const uint8_t*, int, int)> showCallerId;
    // A desktop notification for an event no program window takes (title, text).
    std::function<void(const std::string&, const std::string&)> notify;
};

// Relays and clears the notices of one line's record.
void RelayNotices(LineRecord& record, int line, const RelayCalls& calls);

// The tray menu's engine commands, by the menu's command character.
enum : char {
    kCommandExit = '[',
    kCommandAutoAnswer = 'W',
    kCommandReceive = 'X',
    kCommandAnswer = 'Y',
    kCommandOffHook = '\\',
    kCommandStop = 'Z',
};
// The left click's command when a new message asks for the log book.
inline constexpr std::string_view kLogBookCommandText = "/~ /j1";
// The command text of a menu command ("/~ /r" for Start), empty for one that is not an engine command.
std::string EngineCommandText(char command);

// The engine's commands that fit the line's state now (the menu greys the others).
struct CommandStates {
    bool receive = false, answer = false, offHook = false, stop = false, autoAnswer = false;
    bool autoAnswerEnabled = true;  // a demonstration line keeps its setting
};
CommandStates StatesOf(const LineRecord& record);

}  // namespace kxaview
