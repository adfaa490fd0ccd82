#include "kxdrv32/voice/call_placement.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/voice_call.h"

namespace voice {
namespace {

using fax::FaxLink;

constexpr int kDialResultExtraTicks = 144;
constexpr int kDialPartTicks = 54;
constexpr int kHandDialErrorWindowTicks = 72;
constexpr int kAliveCheckTicks = 18;
constexpr int kLeastCarrierWait = 7;
constexpr int kMostCarrierWait = 250;
constexpr uint32_t kChipNoSemicolon = 0x800;  // the modem stays in command mode without ';'

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void Status(FaxLink& link, std::string_view text) {
    if (link.showStatus) link.showStatus(text);
}

// The call result table: what each modem line means for the call.
struct DialResultRow {
    std::string_view prefix;
    int32_t result;
    int32_t resultAnswered;  // when the called party had answered
    std::string_view status;
};

constexpr DialResultRow kDialResults[] = {
    {"BUSY", fax::kResultBusy, fax::kResultNoFaxAfterAnswer, "Занято"},
    {"NO DIA", fax::kResultNoDialtone, fax::kResultNoDialtone, "Не подключен"},
    {"LINE IN USE", fax::kResultNoDialtone, fax::kResultNoDialtone, "Не подключен"},
    {"NO", fax::kResultNoAnswer, fax::kResultNoFaxAfterAnswer, "Нет ответа"},
    {"+FHNG", fax::kResultNoAnswer, fax::kResultNoFaxAfterAnswer, "Нет ответа"},
    {"+FHS", fax::kResultNoAnswer, fax::kResultNoFaxAfterAnswer, "Нет ответа"},
    {"BLACKLISTED", kResultDialBlocked, kResultDialBlocked, ""},
    {"DELAYED", kResultDialDelayed, kResultDialDelayed, ""},
};

// "+F34: p,c": the V.34 primary and control rates the modem connected with.
void TakeV34Rates(FaxLink& link, std::string_view line) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string fields(line.substr(colon + 1));
    int primary = 0, control = 0;
    if (std::sscanf(fields.c_str(), " %d , %d", &primary, &control) < 1) return;
    link.session.SpeedIndex = std::max(primary - 1, 0);
    link.session.V34ControlRate = std::max(control - 1, 0);
    link.session.V34Active = 1;
}

bool IsDialCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == ',' || c == '!' || c == '@' || c == ';' ||
           (c >= 'A' && c <= 'D') || c == 'P' || c == 'T' || c == 'W';
}

int SendWithoutWait(FaxLink& link, std::string_view command) {
    link.lastCommand = command;
    return link.port.SendCommand(command);
}

}  // namespace

std::string PrepareDialString(std::string_view number) {
    std::string dial;
    for (char raw : number) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        if (IsDialCharacter(c)) dial += c;
    }
    return dial;
}

int SetCarrierWait(FaxLink& link, int seconds) {
    if (seconds < kLeastCarrierWait) return 0;
    char command[24];
    std::snprintf(command, sizeof command, "ATS7=%d", std::min(seconds, kMostCarrierWait));
    int r = fax::CommandOk(link, command, 90);
    return r == fax::kPortErrorAnswer ? 0 : r;  // a modem without S7 dials with its own wait
}

int BuildDialString(FaxLink& link, const DialSettings& settings, DialState& state, std::string_view number,
                    std::string& command) {
    std::string dial = PrepareDialString(number);
    Status(link, "Набор номера");
    state.dialTicks = fax::EstimateDialTime(dial, link.session.DialPauseTicks);
    bool followsProgress = (state.sendMode & kSendFollowProgress) == kSendFollowProgress && !settings.demoLine;
    int wait = followsProgress ? state.dialTicks / 18 + 270 / 18 : settings.waitAnswer + state.dialTicks / 18 + 1;
    wait = std::max(std::min(wait, kMostCarrierWait), static_cast<int>(settings.waitAnswer));
    if (int r = SetCarrierWait(link, wait)) return r;
    command = settings.dialPrefix + dial;
    return 0;
}

int WaitDialResult(FaxLink& link, const DialState& state, int ticks, std::string_view expected) {
    const bool answered = link.session.CallAnswered != 0;
    uint32_t start = link.port.Ticks();
    for (;;) {
        int left = ticks - static_cast<int>(fax::TicksSince(link, start));
        std::string line;
        int r = left > 0 ? link.port.ReadResponse(left, line) : fax::kPortTimeout;
        if (fax::PortStopped(r)) return r;
        if (r != 0) {
            link.sessionResult = answered ? fax::kResultNoFaxAfterAnswer : fax::kResultNoAnswer;
            // The modem may still be dialling: an AT ends that and leaves it in command mode.
            if (int code = SendWithoutWait(link, "AT"); fax::PortStopped(code)) return code;
            if (int code = link.port.ReadResponse(kAliveCheckTicks, line); fax::PortStopped(code)) return code;
            Status(link, "Нет ответа");
            return 1;
        }
        if (line.compare(0, 6, expected.substr(0, 6)) == 0 || StartsWith(line, "VCON")) return 0;
        if (StartsWith(line, "+F34")) {
            TakeV34Rates(link, line);
            continue;
        }
        if (StartsWith(line, "ERROR")) {
            bool afterHandDial = state.handDialSent &&
                                 fax::TicksSince(link, state.handDialTick) < static_cast<uint32_t>(kHandDialErrorWindowTicks);
            link.sessionResult = afterHandDial ? kResultHandDialError : fax::kResultErrorAnswer;
            return 1;
        }
        for (const DialResultRow& row : kDialResults) {
            if (!StartsWith(line, row.prefix)) continue;
            link.sessionResult = answered ? row.resultAnswered : row.result;
            if (!row.status.empty()) Status(link, row.status);
            return 1;
        }
    }
}

int DialInParts(FaxLink& link, const DialSettings& settings, DialState& state, std::string_view command,
                int maxLength) {
    fax::SessionLog(link, "InPart: %.*s, MaxLen=%d", static_cast<int>(command.size()), command.data(), maxLength);
    maxLength = std::max(maxLength, 1);
    std::string_view prefix = settings.dialPrefix;
    std::string_view rest = command.substr(std::min(prefix.size(), command.size()));
    const bool semicolonless = (state.sendMode & 0x1) && (settings.chipFlags & kChipNoSemicolon) && !settings.dataModeDialing;
    std::string current(prefix);
    int partLength = settings.afterOnLineDialing ? 0 : maxLength;
    bool first = true;
    while (!rest.empty()) {
        if (!first && !state.s6Sent) {
            // A later part must not wait for a dial tone that will never come again.
            state.s6Sent = true;
            if (int r = fax::CommandOk(link, "ATS6=0", 90); fax::PortStopped(r)) return r;
        }
        if (static_cast<int>(rest.size()) <= partLength) break;
        size_t cut = static_cast<size_t>(partLength);
        size_t skip = 0;
        if (partLength > 8) {
            std::string_view part = rest.substr(0, cut);
            size_t comma = part.rfind(',');
            if (comma != std::string_view::npos && comma + 7 >= part.size()) {
                cut = comma;
                skip = 1;  // the pause between parts is the wait for OK
            }
        }
        std::string text = current + std::string(rest.substr(0, cut));
        if (!semicolonless && (text.empty() || text.back() != ';')) text += ';';
        rest.remove_prefix(std::min(rest.size(), cut + skip));
        state.dialTicks += kDialPartTicks;
        if (int r = SendWithoutWait(link, text)) return r;
        if (int r = WaitDialResult(link, state, state.dialTicks + kDialResultExtraTicks, "OK")) return r;
        current = settings.busyOff ? "ATX1D" : "ATX3D";
        partLength = maxLength;
        first = false;
    }
    return SendWithoutWait(link, current + std::string(rest));
}

int DialCommand(FaxLink& link, const DialSettings& settings, DialState& state, const std::string& command) {
    if (static_cast<int>(command.size() - settings.dialPrefix.size()) > settings.maxPhoneLen ||
        settings.afterOnLineDialing)
        return DialInParts(link, settings, state, command, settings.maxPhoneLen);
    return SendWithoutWait(link, command);
}

int SendDtmfDigits(FaxLink& link, DialState& state, std::string_view digits) {
    std::string upper;
    for (char c : digits) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!state.s6Sent) {
        state.s6Sent = true;
        if (int r = fax::CommandOk(link, "ATS6=0", 90); fax::PortStopped(r)) return r;
    }
    return fax::CommandOk(link, "ATX1DT" + upper + ";", 90 + fax::EstimateDialTime(upper, link.session.DialPauseTicks, true));
}

void LogDialling(FaxLink& link, const DialState& state, uint32_t settingsMode) {
    fax::SessionLog(link, "Dialing... (%03X)%s", state.sendMode, (settingsMode & 0x80) ? " NoVoice If Fax" : "");
}

void LogCallPlan(FaxLink& link, const DialState& state, int callType, const VoiceCallJob& job) {
    const uint32_t mode = state.sendMode;
    link.port.Log(mode & kSendMonitoring ? "~Monitoring" : "~Monitoring Off");
    fax::SessionLog(link, "~Message: %s", job.message.c_str());
    const bool introduction = !job.introduction.empty();
    if (callType == kCallVoice) {
        if (introduction)
            fax::SessionLog(link, "~Voice Introduction: %s", job.introduction.c_str());
        else
            link.port.Log("~Voice Introduction Off");
        if ((mode & kSendRecordAnswer) && job.answerTicks > 0)
            fax::SessionLog(link, "~Records: %ds", job.answerTicks / 18);
        else
            link.port.Log("~Records Off");
    } else if (introduction) {
        fax::SessionLog(link, "~Fax Introduction: %s", job.introduction.c_str());
    } else {
        link.port.Log("~Fax Introduction Off");
    }
    if (job.speech) fax::SessionLog(link, "~TTS: v.%d, \"%s\"", job.speechVersion, job.speechVoice.c_str());
}

int StartCallOnLine(FaxLink& link, fax::FaxLine& line, const DialSettings& settings, DialState& state) {
    line.ShowState(fax::kLineModeUnchanged, fax::kPhaseConnecting);
    state.dialTicks = kDialPartTicks;
    int r = SendWithoutWait(link, settings.handSend);
    if (r == 0) {
        state.handDialSent = true;
        state.handDialTick = link.port.Ticks();
    }
    return r;
}

int PlaceCall(FaxLink& link, fax::FaxLine& line, const DialSettings& settings, DialState& state,
              std::string_view number, int callType, const VoiceCallJob* job) {
    state.sendMode = settings.sendMode;
    LogDialling(link, state, settings.sendMode);
    if (callType == kCallVoice) {
        link.port.Log("!! Voice calls not available on this line");
        link.sessionResult = kResultNoVoiceFunctions;
        return 1;
    }
    if ((state.sendMode & kSendFollowProgress) == kSendFollowProgress) {
        // Following the call by voice events needs the voice functions; the fax is dialled plainly.
        link.port.Log("!! Call progress by voice events not available: dialling the fax directly");
    }
    if (state.sendMode) {
        state.sendMode = 0;
        fax::SessionLog(link, "... (%03X)", state.sendMode);
    }
    auto callSetUp = [&]() {
        Status(link, "Инициализация");
        if (link.classCallSetUp) return link.classCallSetUp();
        return callType == kCallClass1Fax ? fax::SetupV34Fax(link) : 0;
    };
    std::string dial = PrepareDialString(number);
    if (!dial.empty()) {
        line.ClearRecordFlags();
        if (job) LogCallPlan(link, state, callType, *job);
        std::string command;
        if (int r = BuildDialString(link, settings, state, number, command)) return r;
        if (int r = callSetUp(); fax::PortStopped(r)) return r;
        Status(link, "Набор номера");
        line.ShowState(fax::kLineModeSending, fax::kPhaseDialling);
        return DialCommand(link, settings, state, command);
    }
    if (int r = callSetUp(); fax::PortStopped(r)) return r;
    if (line.RecordFlags() & fax::kRecordWaitForStart) {
        link.port.Log("Waiting for start transmition");
        while (line.RecordFlags() & fax::kRecordWaitForStart) {
            line.ShowState(fax::kLineModeUnchanged, fax::kPhaseReadyToStart);
            if (int r = line.SendPendingDtmf(); fax::PortStopped(r)) return r;
            if (link.port.Sleep(2 * fax::kTickMs) == fax::kPortAbort) return fax::kPortAbort;
        }
    }
    return StartCallOnLine(link, line, settings, state);
}

}  // namespace voice
