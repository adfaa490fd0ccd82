// The controller's tray icon by the lines' mirror bytes and the 100 ms tick counter, and the left
// click's choice.
#pragma once

#include <cstdint>
#include <span>

#include "shared_records/line_record.h"

namespace kxaview {

struct IconLine {
    uint8_t mode = 0, waiting = 0, handset = 0, newMessage = 0, blink = 0;
};
IconLine IconLineOf(const LineRecord& record);

// The icon (a TrayIconId of the engine's icon set) for the tick counter, or kIconKeep when the
// icon stays as it is.
int ControllerTrayIcon(std::span<const IconLine> lines, uint64_t ticks);

// The left click's log-book case: the first line has a new message and its blink asks for the
// log book.
bool LeftClickOpensLogBook(const LineRecord& record);

}  // namespace kxaview
