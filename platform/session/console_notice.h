// A message for the user at the console, the stand-in for the message box a service shows in the
// console session: a desktop notification in that user's session (notify-send), with the box's
// buttons as the notification's actions when the caller waits for the answer.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Answers as the system's message boxes give them.
enum : int32_t {
    kAnswerOk = 1,
    kAnswerCancel = 2,
    kAnswerAbort = 3,
    kAnswerRetry = 4,
    kAnswerIgnore = 5,
    kAnswerYes = 6,
    kAnswerNo = 7,
    kAnswerTimeout = 32000,  // no answer within the time
    kAnswerAsync = 32001,    // shown; the caller did not wait
};

// Shows `title` and `message` (UTF-8) to the console user. `style` is a message box style: its
// low four bits choose the buttons, 0x10 and 0x30 mark an error or a warning. The notice goes
// after `timeoutSeconds` (0: the desktop's own time). With `wait`, the call waits for a button
// (at most the time-out; a notice without a time-out waits 120 s) and `answer` gets it; without,
// `answer` gets kAnswerAsync. False when nobody sits at the console or the notice cannot be shown.
bool ShowConsoleNotice(const std::string& title, const std::string& message, uint32_t style,
                       uint32_t timeoutSeconds, bool wait, int32_t* answer);

// Tests name a notifier program of their own in place of notify-send; empty restores it.
void SetConsoleNotifier(std::string program);

}  // namespace platform
