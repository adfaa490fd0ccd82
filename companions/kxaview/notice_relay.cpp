/*
 * Passes on what the engine left in a line record and translates between menu commands, record
 * bytes and command texts. RelayNotices handles three independent requests in turn: the pending
 * notice, the manager bit and the caller-ID request. It reaches the desktop through the RelayCalls
 * functions, and one that is not set is skipped.
 */
#include "companions/kxaview/notice_relay.h"

#include <cstring>
#include <string>

#include "platform/codepage/codepage.h"

namespace kxaview {
namespace {

std::string TextOf(const char* field, size_t capacity) {
    // strnlen stops at the field's end, so a full field without a terminating zero is not read
    // past.
    return platform::Cp1251ToUtf8(std::string(field, strnlen(field, capacity)));
}

bool PostToMain(const LineRecord& record, const RelayCalls& calls, uint32_t message, uint64_t wParam, int line) {
    if (!record.mainWindow || !calls.post) return false;
    return calls.post(record.mainWindow, message, wParam, line);
}

}  // namespace

void RelayNotices(LineRecord& record, int line, const RelayCalls& calls) {
    switch (record.pendingNotice) {
    case kNoticeEvent:
        // The notification is the fallback, used when the main window is absent or the post fails.
        if (!PostToMain(record, calls, kWmEngineEvent, static_cast<uint64_t>(record.lastEventCode), line) && calls.notify)
            calls.notify("MovraEngine", "Line " + std::to_string(line) + ": event " + std::to_string(record.lastEventCode));
        break;
    case kNoticeAutoReceive: PostToMain(record, calls, kWmEngineSettingChanged, 2, line); break;
    case kNoticeAnswerReply: PostToMain(record, calls, kWmEngineSettingChanged, 1, line); break;
    default: break;
    }
    // Cleared whether or not it was delivered, so a notice gets one try and is not repeated on the
    // next tick.
    record.pendingNotice = kNoticeNone;

    if (record.controllerFlags & kManagerNoticeBit) {
        // Takes away this one bit and keeps the other flags.
        record.controllerFlags &= static_cast<uint8_t>(~kManagerNoticeBit);
        const uint32_t manager = calls.findManager ? calls.findManager() : 0;
        if (manager) {
            if (calls.bringForward) calls.bringForward(manager);
            if (calls.post) calls.post(manager, kWmOpenViewFile, 1, 0);
        } else if (calls.startManager) {
            // A manager that has to be started gets no open message here.
            calls.startManager();
        }
    }

    // Without a display function the request stays in the record.
    if (record.callerIdRequest && calls.showCallerId) {
        // Zero means no request, so the mode is stored one higher: 1 stands for mode 0.
        const int mode = record.callerIdRequest - 1;
        calls.showCallerId(TextOf(record.phoneNumber, sizeof record.phoneNumber),
                           TextOf(record.callerIdWindowText, sizeof record.callerIdWindowText), record.abonRecord,
                           line, mode);
        record.callerIdRequest = 0;
    }
}

std::string EngineCommandText(char command) {
    switch (command) {
    case kCommandExit: return "/~ /e";
    case kCommandAutoAnswer: return "/~ /c";
    case kCommandReceive: return "/~ /r";
    case kCommandAnswer: return "/~ /q";
    case kCommandOffHook: return "/~ /l";
    case kCommandStop: return "/~ /b";
    default: return {};
    }
}

CommandStates StatesOf(const LineRecord& record) {
    const uint8_t mode = record.statusMirror[0], waiting = record.statusMirror[1];
    CommandStates s;
    // True when mode is 0, waiting is set or mode is 6. With mode 6 and waiting 0, receive is true
    // while answer and offHook are false.
    s.receive = !(mode != 0 && waiting == 0 && mode != 6);
    s.answer = s.offHook = !(mode != 0 && waiting == 0);
    s.stop = mode != 0;
    s.autoAnswer = record.statusMirror[6] != 0;
    s.autoAnswerEnabled = record.statusMirror[5] == 0;
    return s;
}

}  // namespace kxaview
