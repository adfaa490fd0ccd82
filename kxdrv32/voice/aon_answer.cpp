#include "kxdrv32/voice/aon_answer.h"

#include <algorithm>
#include <cstdio>

#include "kxdrv32/fax/answer_connect.h"
#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/wait_for_call.h"

namespace voice {
namespace {

using fax::FaxLink;

constexpr int kRequestTone = 500;
constexpr int32_t kAnswerAonBit = 0x40;
constexpr int kResultInterrupted = 8;
constexpr int kInterrupted = -8;
constexpr int kLineModeAon = 7;
constexpr int kLineModeReceiving = 3;
constexpr int kPhaseAonAnswer = 146;
constexpr int kPhasePlayingTone = 112;
constexpr int kRingWaitTicks = 144;
constexpr int kMostToneDelayTicks = 100;

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The call continues as a voice call rather than a pure fax call.
bool VoiceStage(const AonSettings& s) {
    return (s.answerMode & 0x1C) || !(s.answerMode & 0x3C) || (s.hooters && !s.aonManual);
}

// Kelto chips keep the ring-cadence register in one line of ten values.
bool IsKeltoChip(int32_t chip) {
    for (int k : {67, 68, 70, 72, 73, 325, 328, 329, 336})
        if (chip == k) return true;
    return false;
}

int ReadLine(FaxLink& link, int ticks, std::string& line) { return link.port.ReadResponse(ticks, line); }

bool StartsWithDigit(const std::string& line) { return !line.empty() && line[0] >= '0' && line[0] <= '9'; }

// Modem AON: the register commands and, with EmulCID, the number reported after the next ring.
int ModemAon(FaxLink& link, AonLine& line, const AonSettings& s, bool voiceStage, AonResult& result) {
    if (voiceStage && !(s.chipFlags & kChipNoVoiceClassForAon)) {
        if (int r = line.EnterVoiceClass(); r < 0) return r;
        if (!s.voiceModeCommand.empty())
            if (int r = fax::CommandOk(link, s.voiceModeCommand); r < 0) return r;
    }
    if ((s.chipFlags & kChipAonFormat12) && !s.emulCid) line.SetFormatCodes(12);
    if (s.chipFlags & kChipRingCadenceRegister) {
        if (!s.useModemSetting)
            if (int r = SetRingCadence(link, s, false); r < 0) return r;
    } else if (const std::string command = AonChipCommand(s, voiceStage); !command.empty()) {
        if (int r = fax::CommandOk(link, command); r < 0) return r;
    }
    if (s.emulCid) {
        if (!s.callerIdCommand.empty())
            if (int r = fax::CommandOk(link, s.callerIdCommand); fax::PortStopped(r)) return r;
        if (voiceStage)
            if (int r = line.PrepareVoiceLine(2, -1); r < 0) return r;
        const uint32_t start = link.port.Ticks();
        bool rang = false;
        std::string text;
        while (fax::TicksSince(link, start) < kRingWaitTicks) {
            const int r = ReadLine(link, kRingWaitTicks - static_cast<int>(fax::TicksSince(link, start)), text);
            if (fax::PortStopped(r)) return r;
            if (r == 0 && text.starts_with("RING")) {
                rang = true;
                break;
            }
        }
        if (rang && ReadLine(link, s.emulCidTime, text) == 0) {
            CallerId caller;
            if (ParseCallerIdText(text, caller, {}, &link.port) && caller.number.size() > 2)
                result.number = FormatAonNumber(s.number, caller.number);
        }
        if (!s.answerPrepareCommand.empty())
            if (int r = fax::CommandOk(link, s.answerPrepareCommand); fax::PortStopped(r)) return r;
        if (voiceStage)
            if (int r = line.EnterVoicePlayMode(0x4000); r < 0) return r;
    } else {
        if (int r = link.port.Sleep(fax::kTickMs); r != 0) return r;
    }
    line.ShowState((s.answerMode & kAnswerAonBit) ? kLineModeAon : kLineModeReceiving, kPhaseAonAnswer);
    if (!voiceStage && !(s.chipFlags & kChipAonReportsNumber)) {
        result.number.clear();
        return 0;
    }
    if (voiceStage && (s.chipFlags & kChipNoVoiceClassForAon)) {
        if (int r = link.port.SendCommand(s.lineDeviceText.empty() ? "ATH1" : s.lineDeviceText); r < 0) return r;
        result.number.clear();
        const uint32_t start = link.port.Ticks();
        std::string text;
        while (fax::TicksSince(link, start) < 126) {
            const int r = ReadLine(link, 126 - static_cast<int>(fax::TicksSince(link, start)), text);
            if (fax::PortStopped(r)) return r;
            CallerId caller;
            if (r == 0 && ParseCallerIdText(text, caller, {}, &link.port) && caller.number.size() > 2) {
                result.number = FormatAonNumber(s.number, caller.number);
                break;
            }
        }
        if (int r = link.port.SendCommand(" "); r < 0) return r;
        if (!result.number.empty()) line.ProcessCallerId(result.number, 1);
        if (int code = ReadLine(link, 72, text); fax::PortStopped(code)) return code;
        if (!s.answerPrepareCommand.empty())
            if (int r = fax::CommandOk(link, s.answerPrepareCommand); fax::PortStopped(r)) return r;
        return line.EnterVoicePlayMode(0x4002);
    }
    if (int r = line.EnterVoicePlayMode(0x4000); r < 0) return r;
    if (!s.answerPrepareCommand.empty())
        if (int r = fax::CommandOk(link, s.answerPrepareCommand); fax::PortStopped(r)) return r;
    return 0;
}

// Software AON: off hook, the request tone, the capture.
int SoftwareAon(FaxLink& link, AonLine& line, const AonSettings& s, AonResult& result, AonCapture& capture) {
    if (!(s.chipFlags & kChipRingCadenceRegister) && !s.answerPrepareCommand.empty())
        if (fax::CommandOk(link, s.answerPrepareCommand) == fax::kPortAbort) return fax::kPortAbort;
    StartAonCapture(capture, s.sampleRate, s.gain);
    const int ticks = s.time3 / fax::kTickMs;
    if (s.oneStartCmd == 0) {
        if (int r = line.EnterVoiceClass(); r < 0) return r;
        const bool keepGain = ((s.aonType & kAonToneByCommand) && !s.toneCommand.empty()) || s.time2 == 0;
        if (int r = line.PrepareVoiceLine(0x4005, keepGain ? -1 : s.level); r < 0) return r;
        result.offHookTick = link.port.Ticks();
        if (s.time2 != 0)
            if (int r = PlayTone(link, line, s, kRequestTone, s.aonType, 0, 0, result.offHookTick); r < 0) return r;
        return line.CaptureLine(ticks, 8, capture);
    }
    std::string start = (s.oneStartCmd & kAonStartNoCommand) || s.dialStartText.empty() ? "AT" : s.dialStartText;
    const std::string hook = (s.oneStartCmd & kAonStartHookAnswer) ? "ATH1A" : "ATH1";
    int mode = 0;
    if (s.time2 != 0) {
        if (int r = line.EnterVoicePlayMode(1); r < 0) return r;
        for (const std::string& t : s.playSetupTexts) start += t;
        if (!(s.oneStartCmd & kAonStartNoDialSuffix)) start += s.dialSuffix;
        start += s.playStartText;
        mode = 8;
    } else {
        if (int r = line.SetRecordPortSpeed(); r < 0) return r;
        for (const std::string& t : s.recordSetupTexts) start += t;
        if (!(s.oneStartCmd & kAonStartNoDialSuffix)) start += s.dialSuffix;
        if (!s.recordText.empty()) start += (s.recordText[0] == '+' ? ";" : "") + s.recordText;
    }
    if (int r = link.port.SendCommand(hook); r < 0) return r;
    result.offHookTick = link.port.Ticks();
    if (int r = fax::CommandConnect(link, start, 162); r < 0) return r;
    if (s.time2 != 0)
        if (int r = line.PlayTone("-500", s.time2, 64); r < 0) return r;
    const int r = line.CaptureLine(ticks, mode, capture);
    if (!s.endCaptureText.empty()) link.port.SendCommand(s.endCaptureText);
    return r;
}

}  // namespace

std::string AonChipCommand(const AonSettings& s, bool voiceStage) {
    const bool k2 = voiceStage && !s.emulCid;
    switch (s.chipId) {
        case 18:
            if (s.useModemSetting) return {};
            return Format("AT+S60=%i+S61=%i+S71=%i+S72=7+S75=%i", s.time1 / 10, 8 - s.level * 8 / 100, s.time2 / 10,
                          (256 - s.gain) * 5 / 256 + 3);
        case 33:
        case 34: {
            std::string c = s.useModemSetting ? "AT"
                            : s.chipId == 33  ? Format("ATS123=%iS122=%i", s.time1 / 10, s.time2 / 10)
                                              : Format("ATS93=%iS92=%i", s.time1 / 10, s.time2 / 10);
            if (k2) c += "*K2";
            return c == "AT" ? std::string() : c;
        }
        case 35:
        case 36:
        case 37:
        case 38: {
            std::string c = !s.useModemSetting ? Format("ATS13.5=0S113=%iS112=%i", s.time1 / 10, s.time2 / 10)
                            : s.modemFormat    ? "AT"
                                               : "ATS13.5=0";
            if (s.chipId == 36 || s.chipId == 38) c += ";+VNH=1";
            else if (k2) c += "*K2";
            return c == "AT" ? std::string() : c;
        }
        case 80:
            return s.useModemSetting ? std::string() : Format("AT+X15=8+X10=%i", 62 - s.level * 62 / 100);
        case 81:
            return s.time2 != 0 ? "AT*ANS+AAon" : std::string();
        case 82:
            return s.useModemSetting ? std::string() : Format("AT+X09=8+X05=%i", 62 - s.level * 62 / 100);
        case 83:
            return s.useModemSetting ? std::string()
                                     : Format("ATS71=8S72=%iS73=%iS74=%i", s.level * 63 / 100, s.time1 / 10, s.time2 / 10);
        default:
            return {};
    }
}

int SetRingCadence(FaxLink& link, const AonSettings& s, bool afterAon) {
    if (int r = link.port.SendCommand("AT+VRH?"); r < 0) return r;
    std::string line, command;
    if (IsKeltoChip(s.chipId)) {
        int r = ReadLine(link, 36, line);
        if (fax::PortStopped(r)) return r;
        if (r != 0 || !StartsWithDigit(line)) return 0;
        int v[10];
        for (int i = 0; i < 10; ++i) v[i] = fax::ResponseField(line, i);
        if (int code = ReadLine(link, 4, line); fax::PortStopped(code)) return code;
        command = Format("AT+VRH=%i,%i,%i,%i,%i,%i,%i,%i,%i,%i", afterAon ? s.number.numberLength : 7, v[1], v[2],
                         v[3], s.time1 / 5, v[5], std::max(0, s.time2 / 100 - 1), std::clamp(s.gain / 20, 0, 2), v[8],
                         v[9]);
    } else {
        int v[9];
        for (int i = 0; i < 9;) {
            int r = ReadLine(link, 36, line);
            if (fax::PortStopped(r)) return r;
            if (r != 0) return 0;
            if (line.starts_with("RING")) continue;
            if (!StartsWithDigit(line)) return 0;
            v[i++] = std::atoi(line.c_str());
        }
        if (int code = ReadLine(link, 4, line); fax::PortStopped(code)) return code;
        command = Format("AT+VRH=%i,%i,%i,%i,%i,%i,%i,%i,%i", 8, v[1], v[2], v[3], s.time1 / 5, v[5],
                         std::max(0, s.time2 / 100 - 1), std::max(0, (256 - s.gain) / 8 - 1), v[8]);
    }
    const int r = fax::CommandOk(link, command);
    return r == fax::kPortAbort || r == fax::kPortErrorAnswer ? r : 0;
}

std::vector<int16_t> TriangleTone(int frequency, int sampleRate, int count) {
    std::vector<int16_t> out(std::max(count, 0));
    const int64_t stepsPerPeriod = std::max(sampleRate / 64, 1);
    int64_t accumulator = 0;
    for (int16_t& sample : out) {
        int64_t p = (accumulator / stepsPerPeriod) % 512;
        if (p > 384) p -= 512;
        else if (p > 128) p = 256 - p;
        sample = static_cast<int16_t>(p * 128);
        accumulator += int64_t{frequency} * 8;
    }
    return out;
}

int PlayTone(FaxLink& link, AonLine& line, const AonSettings& s, int frequency, int toneOptions, int /*playFlags*/,
             int modeBits, uint32_t offHookTick) {
    if (!(toneOptions & kAonToneByCommand) || s.toneCommand.empty())
        return line.PlayTone(Format("%i", -frequency), s.time2, modeBits | 0x61);
    const int duration = (s.chipFlags & kChipToneTenMs) ? s.time2 / 10 : s.time2 / 100;
    const std::string command = Format(s.toneCommand.c_str(), frequency, frequency, duration);
    line.ShowState(-1, kPhasePlayingTone);
    if (line.SoftwareTones()) {
        if (int r = link.port.SendCommand(command); r < 0) return r;
        const auto tone = TriangleTone(frequency, s.sampleRate, s.time2 * s.sampleRate / 1000);
        if (int r = line.WriteVoiceSamples(tone); r < 0) return r;
        std::string answer;
        const int r = ReadLine(link, 90, answer);
        return fax::PortStopped(r) ? r : 0;
    }
    // The tone goes out AonTime1 after the call went off hook.
    const uint32_t delay = std::min<uint32_t>(static_cast<uint32_t>(s.time1 / fax::kTickMs), kMostToneDelayTicks);
    if (offHookTick == 0) offHookTick = link.port.Ticks();
    while (fax::TicksSince(link, offHookTick) < delay)
        if (int r = link.port.Sleep(fax::kTickMs); r != 0) return r;
    return fax::CommandOk(link, command);
}

std::string FormatAonNumber(const AonNumberSettings& settings, std::string_view reported) {
    std::string kept;
    for (char c : reported)
        if (c != ' ' && c != '(' && c != ')' && c != '+' && c != '-' && c != ':' && c != '[' && c != ']') kept += c;
    std::string text = "[xxxxxxxx]";
    const size_t offset = kept.size() < 7 ? 7 - kept.size() : 0;
    for (size_t i = 0; i < kept.size() && offset + i < 8; ++i) text[1 + offset + i] = kept[i];
    for (int p = 1; p <= 8; ++p)
        if (text[p] < '0' || text[p] > '9') text[p] = 'x';
    text = MoveAonCategory(text);
    std::string groups;
    AdjustAonNumber(settings, text, groups, settings.numberLength, kAonNumberPositions);
    CutAonCategory(text);
    return text;
}

int AnswerCall(FaxLink& link, AonLine& line, const AonSettings& s, AonResult& result) {
    line.StopListening();
    const bool voiceStage = VoiceStage(s);
    result = {};
    result.number = "[xxxxxxxx]";
    line.LoadVoiceProfile(s.quality, s.quality);
    AonCapture capture;
    int r = 0;
    if (s.aonType & kAonModemDecodes) {
        r = ModemAon(link, line, s, voiceStage, result);
    } else {
        line.SetRecordDetached(true);
        r = SoftwareAon(link, line, s, result, capture);
        line.SetRecordDetached(false);
        result.symbols = DecodeAonSymbols(capture.samples);
        result.number = AssembleAonNumber(result.symbols);
    }
    if (!(s.answerMode & kAnswerAonBit)) {
        result.number.clear();
    } else if (!result.number.empty() && result.number[0] == '[') {
        result.number = MoveAonCategory(result.number);
        std::string groups;
        AdjustAonNumber(s.number, result.number, groups, s.number.numberLength, kAonNumberPositions);
    }
    fax::SessionLog(link, "AON: %s (%s)", result.number.c_str(), result.symbols.c_str());
    fax::SessionLog(link, "AON: Tp=%i,T1=%i,T2=%i,T3=%i,Gn=%i", s.aonType, s.time1, s.time2, s.time3, s.gain);
    line.RestoreVoiceProfile(s.level2);
    if (!result.number.empty()) {
        CutAonCategory(result.number);
        line.ProcessCallerId(result.number, 2);
    }
    if (r == kInterrupted) {
        link.sessionResult = kResultInterrupted;
        return 1;
    }
    return r < 0 ? r : 0;
}

}  // namespace voice
