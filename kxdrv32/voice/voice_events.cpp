#include "kxdrv32/voice/voice_events.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/voice_line.h"

namespace voice {
namespace {

constexpr uint32_t kNewKeyInputTicks = 9000 / 55;
constexpr size_t kMostKeys = 31;
constexpr int kMostPacketBytes = 199;
constexpr int kVoiceStartSeconds = 4;  // a voice this long above the silence level has started

struct FilterRow {
    int event;
    uint32_t bit;
};
constexpr FilterRow kFilter[] = {
    {kEventAnswerTone, kMaskAnswerTone},     {kEventVoiceAnswer, kMaskVoiceAnswer},
    {kEventCallingTone, kMaskCallingTone},   {kEventThirdTone, kMaskThirdTone},
    {kEventKeyCommand, kMaskKeyCommands},    {kEventSilence, kMaskSilence},
    {kEventVoiceLevel, kMaskVoiceLevel},     {kEventNumberComplete, kMaskDialRules},
    {kEventLineDropped, kMaskBusy},
};

bool IsKey(int c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#'; }

bool IsLetter(const VoiceLine& v, int position, int code) {
    char letter = v.profile.letters[position];
    return letter != 0 && code == static_cast<uint8_t>(letter);
}

bool DleAnalysis(const VoiceLine& v) { return (v.analysisFlags & kAnalysisDle) != 0; }

// Where the software detector hears the keys, the modem's key codes are not taken (one key would
// count twice).
bool SoftwareDtmf(const VoiceLine& v) {
    return (v.analysisFlags & kAnalysisSpectrum) && (static_cast<uint32_t>(v.dialSoftDetect) & kSoftDetectDtmf);
}

void LogLetter(VoiceLine& v, int letter) {
    if (v.settings.logFlags & fax::kLogDleCodes)
        fax::SessionLog(v.link, "Dle+0x%02X(%c)", letter & 0xFF, letter >= 0x20 && letter < 0x7F ? letter : '.');
}

int CompileTypedCommand(VoiceLine& v) {
    std::string keys = std::exchange(v.events.keys, {});
    if (!v.compileKeyCommand) return kEventKeyCommand;
    int r = v.compileKeyCommand(keys);
    if (r == 0) return kEventKeyCommand;
    return r == kEventFaxClassChange ? r : 0;
}

// A key for the key command input; one that completes the input compiles the command: 15,
// -11111 or 0.
int KeyCommandInput(VoiceLine& v, int key) {
    if (!CollectDtmfKey(v, key) || !(v.events.state & kStateKeyInputComplete)) return 0;
    v.events.state &= ~kStateKeyInputComplete;
    return CompileTypedCommand(v);
}

// A key that completes the input compiles the command: 15, -11111 or 0.
int KeyLetter(VoiceLine& v, int letter, uint32_t mask) {
    if (!(mask & kMaskKeyCommands) || SoftwareDtmf(v)) return 0;
    return KeyCommandInput(v, letter);
}

// The handset letters and 'V'; `handled` tells whether the letter was one of them.
int HandsetLetter(VoiceLine& v, int letter, uint32_t mask) {
    VoiceEvents& e = v.events;
    if (!e.handsetEventsOff) {
        if (IsLetter(v, kLetterOffHook, letter)) {
            e.state |= kStateOffHook;
            e.lastHandsetTick = v.link.port.Ticks();
            if (mask & kMaskHandsetLifted) return kEventHandsetLifted;
        } else if (IsLetter(v, kLetterOnHook, letter)) {
            e.state &= ~kStateOffHook;
            if (mask & kMaskHandsetDown) return kEventHandsetDown;
        } else if (IsLetter(v, kLetterOffHook2, letter)) {
            e.state |= kStateOffHook2;
            if (mask & kMaskHandsetLifted2) return kEventHandsetLifted;
        } else if (IsLetter(v, kLetterOnHook2, letter)) {
            e.state &= ~kStateOffHook2;
            if (mask & kMaskHandsetDown2) return kEventHandsetDown;
        }
    }
    if (letter == 'V' && (mask & kMaskLetterV)) return kEventLetterV;
    return 0;
}

int ToneLetter(VoiceLine& v, int letter, uint32_t mask) {
    if (IsLetter(v, kLetterAnswerTone, letter) && (mask & kMaskAnswerTone)) return kEventAnswerTone;
    if (IsLetter(v, kLetterCallingTone, letter) && (mask & kMaskCallingTone)) return kEventCallingTone;
    if (IsLetter(v, kLetterThirdTone, letter) && (mask & kMaskThirdTone)) return kEventThirdTone;
    return 0;
}

// A packet of the modem's own ('X' ... '.'): kept for the log only.
int ReadPacket(VoiceLine& v) {
    std::string packet;
    for (;;) {
        int c = v.link.port.ReadByte(90);
        if (c < 0) return c;
        if (c == DLE) {
            int next = v.link.port.ReadByte(90);
            if (next < 0) return next;
            if (IsLetter(v, kLetterPacketEnd, next)) break;
            if (next != DLE) continue;
        }
        if (static_cast<int>(packet.size()) < kMostPacketBytes) packet += static_cast<char>(c);
    }
    if (v.settings.logFlags & fax::kLogDleCodes) {
        v.link.port.LogBytes(false, std::span(reinterpret_cast<const uint8_t*>(packet.data()), packet.size()));
        fax::SessionLog(v.link, "Packet: %s", packet.c_str());
    }
    return 0;
}

}  // namespace

int FilterVoiceEvent(int event, uint32_t mask) {
    if (event == fax::kPortAbort) return event;
    for (const FilterRow& row : kFilter)
        if (row.event == event) return (mask & row.bit) ? event : 0;
    return 0;
}

int CountDialDigits(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= 'C') || c == '#' || c == '*' || c == 'D';
    }));
}

bool CollectDtmfKey(VoiceLine& v, int key) {
    VoiceEvents& e = v.events;
    // A shielded key comes as DLE <key> DLE <end letter>: the key waits for its end letter.
    if (IsLetter(v, kLetterDtmfEnd, key)) {
        key = std::exchange(e.pendingKey, 0);
        e.shieldOpen = false;
        if (!IsKey(key)) return false;
    } else if (IsKey(key) && v.profile.letters[kLetterDtmfEnd] != 0 && v.profile.letters[kLetterDtmfShield] != 0 &&
               e.shieldOpen) {
        e.pendingKey = key;
        return true;
    } else if (IsLetter(v, kLetterDtmfShield, key)) {
        e.shieldOpen = true;
        return true;
    } else if (!IsKey(key)) {
        return false;
    }
    TypeKey(v, key);
    return true;
}

void TypeKey(VoiceLine& v, int key) {
    VoiceEvents& e = v.events;
    const uint32_t now = v.link.port.Ticks();
    if (e.clearKey != 0 && key == e.clearKey) {
        e.keys.clear();
        e.lastKeyTick = now;
        e.keysHeard += static_cast<char>(key);
        return;
    }
    if (!e.keys.empty() && now - e.lastKeyTick > kNewKeyInputTicks) e.keys.clear();
    e.lastKeyTick = now;
    e.keyFlag = true;
    if (e.keys.size() < kMostKeys) e.keys += static_cast<char>(key);
    e.keysHeard += static_cast<char>(key);
    const bool complete = e.keyCommandLength > 0 ? static_cast<int>(e.keys.size()) >= e.keyCommandLength
                                                 : e.keys.size() > 1 && e.keys.back() == e.keyTerminator;
    if (e.keyCommandLength == 0 && e.keys == std::string(1, e.keyTerminator)) e.keys.clear();
    if (complete) e.state |= kStateKeyInputComplete;
}

void TakeGivenKeys(VoiceLine& v) {
    if (!v.ctx) return;
    VoiceEvents& e = v.events;
    // Up to the key that completes a command; the rest wait for the next look.
    std::string keys = TakeGivenDtmfKeys(v.ctx);
    size_t used = 0;
    while (used < keys.size() && !(e.state & kStateKeyInputComplete)) {
        fax::SessionLog(v.link, "Key given: %c", keys[used]);
        TypeKey(v, keys[used++]);
    }
    if (used < keys.size()) GiveDtmfKeys(v.ctx, keys.substr(used));
}

bool UserStopRequested(VoiceLine& v) {
    if (std::exchange(v.userStop, false)) return true;
    int32_t asked = 1;
    return v.ctx && v.ctx->softStop.compare_exchange_strong(asked, 2);
}

int CheckKeyEvent(VoiceLine& v, uint32_t mask) {
    VoiceEvents& e = v.events;
    TakeGivenKeys(v);
    if (!e.keyFlag) return 0;
    e.keyFlag = false;
    if (!(mask & kMaskKeyCommands) || !(e.state & kStateKeyInputComplete)) return 0;
    e.state &= ~kStateKeyInputComplete;
    return CompileTypedCommand(v);
}

int PollVoiceEvents(VoiceLine& v, uint32_t mask, bool* idle) {
    if (int r = CheckKeyEvent(v, mask)) return r;
    fax::FaxPort& port = v.link.port;
    int c = port.ReadByte(0);
    if (fax::PortStopped(c)) return c;
    if (c < 0) {
        if (idle) *idle = true;
        return 0;
    }
    VoiceEvents& e = v.events;
    if (c != DLE) {
        if (e.response.size() < 128) e.response += static_cast<char>(c);
        const size_t n = e.response.size();
        if (n >= 2 && ((e.response[n - 2] == '\r' && e.response[n - 1] == '\n') ||
                       (e.response[n - 2] == '\n' && e.response[n - 1] == '\r'))) {
            std::string line = e.response.substr(0, n - 2);
            e.response.clear();
            while (!line.empty() && (line.front() == '\r' || line.front() == '\n')) line.erase(0, 1);
            if (!line.empty()) {
                port.Log(line);
                if ((mask & kMaskNoCarrier) && line.rfind("NO CARRIER", 0) == 0) return kEventNoCarrier;
                ParseLineEvent(v, line);
            }
        }
        return 0;
    }
    e.lastDleTick = port.Ticks();
    int letter = port.ReadByte(6);
    if (fax::PortStopped(letter)) return letter;
    if (letter < 0) return 0;
    LogLetter(v, letter);
    if (letter == '*' && (mask & kMaskStarKey)) return kEventStarKey;
    if (int r = KeyLetter(v, letter, mask)) return r;
    if (int r = HandsetLetter(v, letter, mask)) return r;
    if (DleAnalysis(v)) {
        if ((IsLetter(v, kLetterBusy, letter) && (mask & kMaskBusy)) ||
            (IsLetter(v, kLetterDialTone, letter) && (mask & kMaskDialTone)))
            return kEventLineDropped;
        if (int r = ToneLetter(v, letter, mask)) return r;
    }
    return 0;
}

int HandleRecordDleEvent(VoiceLine& v, int letter, uint32_t mask) {
    VoiceEvents& e = v.events;
    e.lastDleTick = v.link.port.Ticks();
    LogLetter(v, letter);
    if (letter == 0) return 0;
    if (int r = KeyLetter(v, letter, mask)) return r;
    if (mask & (kMaskDialledDigits | kMaskDialRules)) {
        if (IsKey(letter)) {
            e.dialled += static_cast<char>(letter);
            if ((mask & kMaskDialRules) && DialRulesMatch(v)) return kEventNumberComplete;
        }
    }
    if (IsLetter(v, kLetterPacketStart, letter)) return ReadPacket(v);
    if (int r = HandsetLetter(v, letter, mask)) return r;
    if (!DleAnalysis(v)) return 0;
    if (mask & kMaskBusy) {
        if (IsLetter(v, kLetterDialTone, letter)) {
            // A dial tone is noted, not an event: a busy tone or the cut at the end follows it.
            const uint32_t noteGap = 3 * static_cast<uint32_t>(v.profile.recordRate / 128);
            if (e.blocks - e.dialToneNoteBlock > noteGap || e.dialToneNoteBlock == 0) e.dialToneNoteBlock = e.blocks;
        }
        if (IsLetter(v, kLetterBusy, letter)) return kEventLineDropped;
    }
    if (IsLetter(v, kLetterDialTone, letter) && (mask & kMaskDialTone)) return kEventLineDropped;
    if (IsLetter(v, kLetterCallingTone, letter) && (mask & kMaskCallingTone) && e.parallelCall &&
        e.blocks >= static_cast<uint32_t>(120 * v.profile.recordRate / 128))
        return 0;  // on a parallel call a calling tone counts only in the first two minutes
    return ToneLetter(v, letter, mask);
}

int ParseLineEvent(VoiceLine& v, std::string_view line) {
    VoiceEvents& e = v.events;
    if (v.takeResponseLine && v.takeResponseLine(line)) return 1;
    auto startsWith = [&](std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; };
    if (startsWith("PULSE") && line.size() > 6) {
        e.dialled += static_cast<char>(line[6] | 0x80);
    } else if (startsWith("TONE") && line.size() > 5) {
        e.dialled += line[5];
    } else if (startsWith("OFHK")) {
        e.state |= kStateOffHook;
        e.lastHandsetTick = v.link.port.Ticks();
    } else if (startsWith("ONHK")) {
        e.state &= ~kStateOffHook;
        return 1;
    } else {
        return 0;
    }
    e.lastHandsetTick = v.link.port.Ticks();
    return 1;
}

void ResetSoftLevel(VoiceLine& v) {
    SoftLevel& s = v.level;
    s.silenceVolume = std::max(v.settings.silenceVolume, 1);
    s.silenceLength = v.settings.silenceLength;
    s.sum = s.silenceVolume;
    s.level = 0;
    s.quickSum = 0;
    s.silenceCountdown = int64_t{s.silenceLength} * v.profile.analysisRate;
    s.voiceCount = 0;
    s.samples = 0;
}

int DetectSoftLevel(VoiceLine& v, int a) {
    SoftLevel& s = v.level;
    const int64_t rate = std::max(v.profile.analysisRate, 1);
    s.sum += std::abs(a) - s.sum / rate;
    s.level = static_cast<int32_t>(s.sum / rate);
    // The one-second level lags seconds behind the end of loud speech: silence measured by it
    // would be found that much later than its setting, and the message would keep it.
    const int64_t quickRate = std::max<int64_t>(rate / 16, 1);
    s.quickSum += std::abs(a) - s.quickSum / quickRate;
    const int64_t quickLevel = s.quickSum / quickRate;
    if (!(v.analysisFlags & kAnalysisSpectrum)) return 0;
    const uint32_t mask = v.recordFlags;
    if (mask & kMaskVoiceLevel) {
        if (s.silenceVolume < s.level)
            ++s.voiceCount;
        else
            s.voiceCount = 0;
        const bool handsetCondition = !(mask & kMaskOnlyHandsetLifted) || (v.events.state & kStateOffHook);
        if (s.voiceCount > kVoiceStartSeconds * rate && handsetCondition) {
            s.voiceCount = 0;
            fax::SessionLog(v.link, "Soft Level above established");
            return kEventVoiceLevel;
        }
    }
    if (mask & kMaskSilence) {
        if (quickLevel < s.silenceVolume) {
            if (--s.silenceCountdown <= 0) {
                fax::SessionLog(v.link, "Soft Silence");
                s.silenceCountdown = int64_t{s.silenceLength} * rate;
                return kEventSilence;
            }
        } else {
            s.silenceCountdown = int64_t{s.silenceLength} * rate;
        }
    }
    return 0;
}

int AnalyzeVoiceSample(VoiceLine& v, int sample) {
    ++v.level.samples;
    if (v.level.samples % 128 == 0) ++v.events.blocks;
    LineMonitor& m = v.monitor;
    if (m.state == 0 && (v.settings.answerMode & kAnswerListen)) {
        v.workingAnswerMode |= kAnswerListen;
        if (AllocMonitorBuffers(m) == 0 &&
            StartLineMonitoring(m, v.profile.analysisRate, v.recordActive) == 0) {
            m.state = 1;
            for (int i = 0; i < v.profile.analysisRate / 5; ++i) MonitorResample(m, 0);
        } else {
            StopLineMonitoring(m);
            m.state = -1;
        }
    }
    if (m.state == 1) MonitorResample(m, sample);
    if (v.recordFlags & kMaskCallerIdCapture) {
        CaptureAonSample(v.aonCapture, sample);
        return 0;
    }
    if (!(v.analysisFlags & kAnalysisSpectrum)) return 0;
    const int shift = v.settings.inputLevel == 0 ? v.settings.analysisGain : 0;
    if (v.detectSample) {
        const int x = std::clamp(sample * (1 << shift), -32766, 32766);
        return v.detectSample(LinearToMuLaw(static_cast<int16_t>(x)));
    }
    SoftDetector& d = v.detector;
    d.eventMask = v.recordFlags;
    d.silenceVolume = v.level.silenceVolume;
    d.lineLevel = v.level.level;
    return FeedAnalysisSample(d, CompandAnalysisSample(sample, shift));
}

void VoiceDetectLine::Log(std::string_view text) { voice_.link.port.Log(text); }

int VoiceDetectLine::DtmfKey(char key, uint32_t eventMask) {
    VoiceLine& v = voice_;
    if (eventMask & (kMaskDialledDigits | kMaskDialRules)) {
        v.events.dialled += key;
        if ((eventMask & kMaskDialRules) && DialRulesMatch(v)) return kEventNumberComplete;
    }
    if (eventMask & kMaskKeyCommands) return KeyCommandInput(v, key);
    return 0;
}

namespace {

// What the analysis of the coming voice mode listens for, so that a log explains what it heard.
void LogVoiceAnalysis(VoiceLine& v, uint32_t mask, bool logSettings) {
    fax::FaxPort& port = v.link.port;
    if (mask & kMaskCallerIdCapture) {
        port.Log("~AON samples");
        return;
    }
    const bool spectrum = v.analysisFlags & kAnalysisSpectrum;
    port.Log(spectrum ? "~Spectrum Analysis" : "~Spectrum Analysis Off");
    port.Log((v.analysisFlags & kAnalysisDle) ? "~DLE-Code Analysis" : "~DLE-Code Analysis Off");
    if (!logSettings) return;
    port.Log(v.settings.inputLevel < 0 ? "~AGC On" : "~AGC Off");
    char text[128];
    if (spectrum && (mask & (kMaskSilence | kMaskVoiceLevel))) {
        int n = std::snprintf(text, sizeof text, "~Silence detecting: Vol=%d", v.level.silenceVolume);
        if (mask & kMaskSilence) n += std::snprintf(text + n, sizeof text - n, " Below %ds", v.level.silenceLength);
        if (mask & kMaskVoiceLevel) n += std::snprintf(text + n, sizeof text - n, " Above %ds", kVoiceStartSeconds);
        if (v.settings.maxSilenceVar != 0)
            std::snprintf(text + n, sizeof text - n, ", MaxSilenceVar=%d", v.settings.maxSilenceVar);
        port.Log(text);
    }
    if (v.dialSoftDetect != 0) {
        int n = std::snprintf(text, sizeof text, "~DialSoftDetect:");
        if ((v.dialSoftDetect & 1) && (mask & kMaskVoiceLevel))
            n += std::snprintf(text + n, sizeof text - n, " Pulse %d", v.settings.pulseVolume);
        if (v.dialSoftDetect & 2) std::snprintf(text + n, sizeof text - n, ", Tone");
        port.Log(text);
    }
}

}  // namespace

void PrepareVoiceAnalysis(VoiceLine& v, uint32_t mask, bool logSettings) {
    SoftDetectSettings s = v.detector.settings;
    s.options = static_cast<uint32_t>(v.dialSoftDetect) & (kSoftDetectToneMode | kSoftDetectDtmf);
    s.rate = v.profile.analysisRate;
    s.table = v.profile.toneTable;
    s.detectionWindow = v.profile.detectionWindow;
    s.busyCycles = v.settings.busyCycles;
    SoftDetectLine* line = v.detector.line;
    v.detector = SoftDetector(s, line);
    StartSoftDetection(v.detector, mask);
    if (mask & kMaskCallerIdCapture) StartAonCapture(v.aonCapture, v.profile.analysisRate, v.settings.aonGain);
    ResetSoftLevel(v);
    v.events.blocks = 0;
    LogVoiceAnalysis(v, mask, logSettings);
}

std::string FormatAonTimingCommand(const AonTiming& t, std::string_view middle) {
    const bool retries = (t.snoopFlags & 0x1000) && (t.snoopFlags & 0x100) && t.time2 >= 10;
    char command[96];
    std::snprintf(command, sizeof command, "AT%.*sS113=%dS112=%dS116=%d", static_cast<int>(middle.size()), middle.data(),
                  t.time1 / 10, t.time2 / 10, retries ? t.retries : 0);
    return command;
}

std::string FormatAonModeCommand(const AonTiming& t, std::string_view tail) {
    char command[96];
    if (t.snoopFlags & 0x1000)
        std::snprintf(command, sizeof command, "AT%.*sS111.2=1S70=1S73=%dS74=%d", static_cast<int>(tail.size()),
                      tail.data(), t.time1 / 10, t.time2 / 10);
    else
        std::snprintf(command, sizeof command, "ATS111.2=0%.*s", static_cast<int>(tail.size()), tail.data());
    return command;
}

int DisableAonRegisters(VoiceLine& v, bool keepCallerId) {
    const uint32_t flags = v.profile.chipFlags;
    if (!(flags & (kChipAonRegisters24 | kChipAonRegisters23))) return 0;
    std::string command = (flags & kChipAonRegisters24) ? "ATS19.7=0S52.0=0S52.1=0S111=10" : "ATS111=0";
    if (!keepCallerId) command += "#CID=0";
    if (v.inVoiceClass) command += "#CLS=0";
    v.inVoiceClass = false;
    return VoiceCommandOk(v, command);
}

namespace {

int WaitHandset(VoiceLine& v, int ms, bool offHook) {
    const uint32_t ticks = static_cast<uint32_t>(ms / 55);
    const uint32_t start = v.link.port.Ticks();
    while (v.link.port.Ticks() - start <= ticks) {
        if (((v.events.state & kStateOffHook) != 0) == offHook) return 0;
        if (UserStopRequested(v)) return fax::kPortAbort;
        std::string line;
        int r = v.link.port.ReadResponse(1, line);
        if (fax::PortStopped(r)) return r;
        if (r == 0) ParseLineEvent(v, line);
    }
    return 1;
}

}  // namespace

int WaitOnHook(VoiceLine& v, int ms) {
    fax::SessionLog(v.link, "Waiting OnHook");
    if (ms < 0) return 1;
    return WaitHandset(v, ms, false);
}

int WaitOffHook(VoiceLine& v, int ms) {
    if (ms < 0) return 1;
    fax::SessionLog(v.link, "Waiting OffHook");
    return WaitHandset(v, ms, true);
}

int NotedEvent(VoiceLine& v, uint32_t mask) {
    const uint32_t s = v.events.state;
    int event = 0;
    if (DleAnalysis(v)) {
        if ((s & kStateBusyNoted) && (mask & kMaskBusy)) event = kEventLineDropped;
        if ((s & kStateCallingNoted) && (mask & kMaskCallingTone)) event = kEventCallingTone;
        if ((s & kStateAnswerNoted) && (mask & kMaskAnswerTone)) event = kEventAnswerTone;
        if ((s & kStateThirdNoted) && (mask & kMaskThirdTone)) event = kEventThirdTone;
    }
    if ((s & kStateOffHook) && (mask & kMaskHandsetLifted)) event = kEventHandsetLifted;
    if (!(s & kStateOffHook) && (mask & kMaskHandsetDown)) event = kEventHandsetDown;
    if ((s & kStateOffHook2) && (mask & kMaskHandsetLifted2)) event = kEventHandsetLifted;
    if (!(s & kStateOffHook2) && (mask & kMaskHandsetDown2)) event = kEventHandsetDown;
    return event;
}

}  // namespace voice
