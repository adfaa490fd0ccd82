/*
 * Waits for a modem's answer by reading its response lines one at a time until one settles the
 * call, and can later ask for a lower V.34 rate. The two steps meet in the session record: a +F34
 * line met during the wait stores the speed index and marks V.34 active, and without that mark the
 * rate request does nothing. The line's answer state carries adaptive answering from one response
 * to the next.
 */
#include "kxdrv32/fax/answer_connect.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kxdrv32/fax/t30_protocol.h"

namespace fax {
namespace {

constexpr int kMaxSpeedIndex = 13;
constexpr int32_t kHandoffFollowAdaptive = 0x20;
constexpr const char kNoAnswerStatus[] = "Нет ответа";

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

int NoAnswer(FaxLink& link) {
    if (link.showStatus) link.showStatus(kNoAnswerStatus);
    link.sessionResult = kResultNoAnswer;
    return kSessionFailed;
}

}  // namespace

int ResponseField(std::string_view text, int n) {
    int wanted = n > 100 ? n - 100 : n;
    int field = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        // For "+F34:10,2", ':' starts field 1, so n = 1 stops at "10,2" and strtol reads 10; n = 2
        // stops past the comma and gives 2.
        char c = text[i];
        if (c == ':' || c == '=') field = 1;
        else if (c == ',') ++field;
        else if (c == ' ') continue;
        else if (field == wanted) break;
    }
    std::string rest(text.substr(i));
    return static_cast<int>(std::strtol(rest.c_str(), nullptr, n > 100 ? 16 : 10));
}

int WaitAnswerConnect(FaxLink& link, AnswerState& answer, int timeoutTicks,
                      std::string_view connectText) {
    if (answer.demoLine) return 0;
    FaxSessionParams& s = link.session;
    FaxPort& port = link.port;
    uint32_t start = port.Ticks();
    // A connection whose answer carries a rate after the connect text is a data call.
    auto connected = [&](const std::string& line) {
        // State 2 makes any connection a data call. In state 1 length decides: with connect text
        // "CONNECT", "CONNECT 9600" has 12 characters, more than 7 + 4, and gives 12.
        if (answer.adaptiveAnswer == 2) return 12;
        if (answer.adaptiveAnswer == 1 && line.size() > connectText.size() + 4) return 12;
        return 0;
    };
    for (;;) {
        uint32_t now = port.Ticks();
        if (now < start) start = now;  // the tick counter wrapped
        int left = timeoutTicks - static_cast<int>(now - start);
        if (left <= 0) return NoAnswer(link);
        std::string line;
        int r = port.ReadResponse(left, line);
        if (PortStopped(r)) return r;
        if (r != 0) return NoAnswer(link);
        if (StartsWith(line, "BUSY") || StartsWith(line, "NO C")) return NoAnswer(link);
        if (StartsWith(line, connectText)) return connected(line);
        if (StartsWith(line, "ERROR")) answer.refused = true;
        if (StartsWith(line, "+F34")) {
            answer.lineMode = 3;
            answer.linePhase = 146;
            s.V34ControlRate = ResponseField(line, 2) - 1;
            int index = ResponseField(line, 1) - 1;
            // Fields count from 1, the index from 0: 10 becomes 9. A missing field reads as 0,
            // becomes -1 and so selects the highest index, 13.
            s.SpeedIndex = (index < 0 || index > kMaxSpeedIndex) ? kMaxSpeedIndex : index;
            s.V34Active = 1;
            continue;
        }
        bool follow = answer.adaptiveAnswer == 1 && (answer.handoffParam & kHandoffFollowAdaptive);
        if (follow && StartsWith(line, "DATA")) {
            std::string next;
            r = port.ReadResponse(54, next);
            if (PortStopped(r)) return r;
            if (r != 0) {
                link.lastCommand = "ATO";
                if ((r = port.SendCommand("ATO")) == kPortAbort) return r;
            } else if (StartsWith(next, connectText)) {
                return 12;
            }
            // After silence or another line the wait goes on in state 2, so the next connect text
            // returns 12 even without a rate.
            answer.adaptiveAnswer = 2;
            continue;
        }
        if (follow && StartsWith(line, "FAX")) {
            std::string next;
            r = port.ReadResponse(108, next);
            if (PortStopped(r)) return r;
            if (r == 0 && StartsWith(next, connectText)) return connected(next);
            // The state stays 1 here, so a later connect text is still judged by its length.
            link.lastCommand = "ATA";
            if ((r = port.SendCommand("ATA")) == kPortAbort) return r;
            continue;
        }
        if (answer.parseCallerId) answer.parseCallerId(line);
    }
}

int RequestSpeedReduction(FaxLink& link, int direction) {
    FaxSessionParams& s = link.session;
    if (!s.V34Active || s.SpeedReductionSent) return 0;
    int floor = direction == 0 ? link.minRecIndex : link.minSendIndex;
    if (s.SpeedIndex <= floor) return 0;
    uint8_t code = static_cast<uint8_t>(0x6F + s.SpeedIndex);
    const uint8_t request[] = {DLE, code, DLE, 'l'};
    int r = link.port.WriteBytes(request);
    char text[80];
    std::snprintf(text, sizeof text, "Speed reduction request %d -> %d  %0X", BitRateOfIndex(s.SpeedIndex),
                  BitRateOfIndex(s.SpeedIndex - 1), code);
    link.port.Log(text);
    // The nonzero code also serves as the mark that blocks a second request; SpeedIndex itself
    // stays unchanged here. Index 9 sends 0x78.
    s.SpeedReductionSent = code;
    return r;
}

}  // namespace fax
