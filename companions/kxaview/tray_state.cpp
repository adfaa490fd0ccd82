/*
 * Chooses the tray icon from the lines' status bytes and a tick counter, and decides whether a
 * left click opens the log book. IconLineOf copies the bytes that matter out of a record, and
 * ControllerTrayIcon turns a list of such lines into one icon, either a blink for waiting lines or
 * an animation frame for a working one. Nothing is kept between calls, so the caller's tick
 * counter alone drives blinking and animation.
 */
#include "companions/kxaview/tray_state.h"

#include "shared_records/tray_icon_ids.h"

namespace kxaview {
namespace {

bool IsFax(const IconLine& line) { return line.mode == 3 || line.mode == 4; }

// Bit 3 of the counter changes every 8 ticks. False means that this phase has nothing to show;
// *icon is then untouched and the callers return kIconKeep.
bool WaitingBlink(bool newMessage, uint64_t ticks, int* icon) {
    if (ticks & 8) {
        *icon = kIconWaiting;
        return true;
    }
    if (newMessage) {
        *icon = kIconWaitingNew;
        return true;
    }
    return false;
}

int ActiveLineIcon(const IconLine& line, uint64_t ticks) {
    const uint64_t frame = ticks / 4;
    if (IsFax(line) && line.handset) return frame % 2 ? kIconHandset1 : kIconHandset0;
    if (IsFax(line)) return kIconFax0 + static_cast<int>(frame % 4);
    if (line.mode == 8) return frame % 2 ? kIconVoice1 : kIconVoice0;
    return kIconOther0 + static_cast<int>(frame % 4);
}

}  // namespace

IconLine IconLineOf(const LineRecord& record) {
    IconLine line;
    line.mode = record.statusMirror[0];
    line.waiting = record.statusMirror[1];
    line.handset = record.statusMirror[2];
    line.newMessage = record.statusMirror[3];
    line.blink = record.statusMirror[4];
    return line;
}

int ControllerTrayIcon(std::span<const IconLine> lines, uint64_t ticks) {
    int icon = kIconKeep;
    if (lines.empty()) return (ticks & 8) ? kIconIdle : kIconKeep;
    if (lines.size() == 1) {
        const IconLine& line = lines[0];
        if (line.mode == 0) return (ticks & 8) ? kIconIdle : kIconKeep;
        if (line.waiting) return WaitingBlink(line.newMessage && (line.blink & 1), ticks, &icon) ? icon : kIconKeep;
        return ActiveLineIcon(line, ticks);
    }
    const IconLine* active = nullptr;
    bool anyWaiting = false, newMessage = false;
    for (const IconLine& line : lines) {
        // Later matches overwrite earlier ones, so the last active line wins. A fax line counts
        // even when its waiting byte is set.
        if (IsFax(line) || ((line.mode == 1 || line.mode == 8) && !line.waiting)) active = &line;
        if (line.mode != 0 && line.waiting) anyWaiting = true;
        if (line.newMessage && (line.blink & 1)) newMessage = true;
    }
    if (active) return ActiveLineIcon(*active, ticks);
    if (anyWaiting) return WaitingBlink(newMessage, ticks, &icon) ? icon : kIconKeep;
    return kIconIdle;
}

bool LeftClickOpensLogBook(const LineRecord& record) {
    return record.statusMirror[3] != 0 && (record.statusMirror[4] & 2) != 0;
}

}  // namespace kxaview
