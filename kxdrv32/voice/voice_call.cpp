/*
 * Places a call through the modem's voice mode and follows it until a person, a fax machine or a
 * failure decides how it goes on. PlaceVoiceFollowedCall dials, listens for an event, plays the
 * introduction and records the answer where asked, and passes a fax call on to StartCallOnLine.
 * SendVoiceDtmf and PlayProfileTone give it keys and tones, built from command patterns in the
 * chip profile. A failed call returns kSessionFailed with its cause in link.sessionResult, while
 * port codes and some events go back to the caller as they are.
 */
#include "kxdrv32/voice/voice_call.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_stream.h"

namespace voice {
namespace {

constexpr int kDialResultExtraTicks = 144;
constexpr int kWaitTicks = 72;           // 'W' in a DTMF string
constexpr int kToneAnswerTicks = 90;
constexpr int kToneLengthQueryTicks = 54;
constexpr int kFaxIntroductionHz = 1100;
constexpr int kFaxIntroductionMs = 490;
constexpr int kIntroductionToneWaitTicks = 54;
constexpr uint32_t kIntroductionToneMask = kMaskAnswerTone | kMaskBusy | kMaskDialTone;  // 193
constexpr uint32_t kAnswerRecordMask = kMaskAnswerTone | kMaskCallingTone | kMaskBusy;   // 73
constexpr int kPlayIntroduction = kModePortSpeed | kModePlayFormat | kModeStartPlay | kModeStopAtEnd;
constexpr int kRecordAnswer = kModePortSpeed | kModeRecordFormat | kModeStartRecord;  // 13
constexpr int kChipWithV = 35;

bool IsVoiceDialCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#' || c == ',' || c == 'W' ||
           c == '!' || c == 'P' || c == 'T';
}

// strnlen stops at the slot's size, so a text that fills its slot without a terminating zero is
// still read correctly.
std::string Slot(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// The caller gets kSessionFailed and finds the reason in sessionResult, so both are set in one
// place.
int Fail(VoiceLine& v, int32_t result) {
    v.link.sessionResult = result;
    return fax::kSessionFailed;
}

int ToneDigitMs(VoiceLine& v) {
    int32_t& kept = v.settings.toneDigitMs;
    if (kept > 0) return kept;
    // The modem's own DTMF length (S11, ms) once, when the line has none set. Its echo is passed
    // over and its OK read, so that the first digit's answer is not taken from this one.
    int value = 0;
    fax::FaxPort& port = v.link.port;
    v.link.lastCommand = "ATS11?";
    std::string line;
    if (port.SendCommand("ATS11?") == 0 && port.ReadResponse(kToneLengthQueryTicks, line) == 0 &&
        (line != v.link.lastCommand || port.ReadResponse(kToneLengthQueryTicks, line) == 0) &&
        std::isdigit(static_cast<unsigned char>(line[0]))) {
        value = std::atoi(line.c_str());
        fax::ReadFinalAnswer(v.link, kToneLengthQueryTicks, line);
    }
    // The result is kept even when the modem gave no usable number. 100 ms then stands for the
    // rest of the line's life or until the setting is changed, and the modem is not asked again.
    kept = value > 0 ? value : 100;
    return kept;
}

}  // namespace

int SendVoiceDtmf(VoiceLine& v, std::string_view digits) {
    const std::string pattern = Slot(v.profile.chip().dtmf, sizeof v.profile.chip().dtmf);
    fax::FaxPort& port = v.link.port;
    for (char raw : digits) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        // P and T are legal in a dial string but have no key of their own, so they are skipped
        // like unknown characters.
        if (!IsVoiceDialCharacter(c) || c == 'P' || c == 'T') continue;
        if (c == ',') {
            if (port.Sleep(v.link.session.DialPauseTicks * fax::kTickMs) == fax::kPortAbort) return fax::kPortAbort;
            continue;
        }
        if (c == 'W') {
            if (port.Sleep(kWaitTicks * fax::kTickMs) == fax::kPortAbort) return fax::kPortAbort;
            continue;
        }
        // This comes before lastCommand and the start time are set, because the first call may
        // send ATS11? itself, which changes lastCommand and takes time.
        const int digitMs = ToneDigitMs(v);
        const int ms = c == '!' ? v.settings.hookFlashMs : digitMs;
        // The chip takes the length in tens or in hundreds of milliseconds. 100 ms becomes 10 or
        // 1; 20 ms would give 2 or 0 and is raised to 3 or 1.
        const int length = (v.profile.chipFlags & kChipToneLengthTenMs) ? std::max(ms / 10, 3) : std::max(ms / 100, 1);
        char command[64];
        // A leading '*' in the pattern is not sent; it says that the length comes before the key.
        // The pattern is used as a printf format, so its placeholders must match this order and
        // these types.
        if (!pattern.empty() && pattern[0] == '*')
            std::snprintf(command, sizeof command, pattern.c_str() + 1, length, c);
        else
            std::snprintf(command, sizeof command, pattern.c_str(), c, length);
        const uint32_t started = port.Ticks();
        v.link.lastCommand = command;
        if (int r = port.SendCommand(command)) return r;
        // Its answer: an echo of the command is not the answer.
        std::string line;
        // Only a stopped port ends the string. After another answer from the modem the remaining
        // digits are still sent.
        if (int r = fax::ReadFinalAnswer(v.link, kToneAnswerTicks, line); fax::PortStopped(r)) return r;
        if (c == '!') continue;
        // The next digit starts a gap after this one.
        const int gapMs = 2 * digitMs - 20 - static_cast<int>(port.Ticks() - started) * fax::kTickMs;
        if (gapMs > 0 && port.Sleep(gapMs) == fax::kPortAbort) return fax::kPortAbort;
    }
    return 0;
}

int PlayProfileTone(VoiceLine& v, int frequency, int ms) {
    const std::string pattern = Slot(v.profile.chip().tone, sizeof v.profile.chip().tone);
    // A chip without a tone command plays nothing, and that counts as success.
    if (pattern.empty()) return 0;
    char command[64];
    std::snprintf(command, sizeof command, pattern.c_str(), frequency, 0, std::max(ms / 10, 1));
    // The wait grows with the tone, since the modem may answer when the tone is over.
    return VoiceCommandOk(v, command, 162 + ms / fax::kTickMs);
}

int PlaceVoiceFollowedCall(VoiceLine& v, fax::FaxLine& line, const DialSettings& settings, DialState& state,
                           std::string_view number, int callType, VoiceCallJob& job) {
    fax::FaxLink& link = v.link;
    const bool voiceCall = callType == kCallVoice;
    // Following needs all the bits of kSendFollowProgress; a part of them is not enough.
    const bool follow = (state.sendMode & kSendFollowProgress) == kSendFollowProgress;
    const uint32_t flags = v.profile.chipFlags;

    line.ClearRecordFlags();
    LogCallPlan(link, state, callType, job);
    std::string command;
    if (int r = BuildDialString(link, settings, state, number, command)) return r;
    auto dial = [&]() -> int {
        line.ShowState(fax::kLineModeSending, fax::kPhaseDialling);
        if (int r = DialCommand(link, settings, state, command)) return r;
        int r = WaitDialResult(link, state, state.dialTicks + kDialResultExtraTicks, "OK");
        // At this point just the OK after dialling is awaited, not the called party, so a missing
        // answer is reported as a missing dial tone.
        if (r == fax::kSessionFailed && link.sessionResult == fax::kResultNoAnswer)
            link.sessionResult = fax::kResultNoDialtone;
        return r;
    };

    if (!follow) {
        // A voice call without following: dialled from voice mode, connected on the modem's OK.
        if (link.showStatus) link.showStatus("Инициализация");
        if (int r = EnterVoiceClass(v)) return r;
        // The semicolon makes the modem return to command mode after dialling instead of waiting
        // for a carrier.
        command += ';';
        if (int r = dial()) return r;
        return kVoiceCallConnected;
    }

    // Dialling in data mode needs the semicolon whatever the chip flag says, because voice mode is
    // entered by command after the OK. Otherwise voice mode is entered before dialling.
    if (!(flags & kChipNoSemicolon) || settings.dataModeDialing) command += ';';
    const int voiceMode = kModePortSpeed | kModeEnterVoice | kModeRecordFormat;
    if (!settings.dataModeDialing) {
        if (int r = EnterVoiceRecordMode(v, voiceMode)) return r;
    }
    if (int r = dial()) return r;
    if (settings.dataModeDialing) {
        if (int r = EnterVoiceRecordMode(v, voiceMode)) return r;
    }
    // The listen bit is added to the line's settings and is still set when this function returns.
    if (state.sendMode & kSendMonitoring) v.settings.answerMode |= kAnswerListen;
    line.ShowState(fax::kLineModeUnchanged, fax::kPhaseConnecting);
    line.ClearSessionTime();
    // busyOff leaves out bit 0x40, but a bit already present in job.eventFlags stays in the mask.
    uint32_t mask = job.eventFlags | (settings.busyOff ? 0x7u : 0x47u);
    if (v.settings.chipCode == kChipWithV) mask |= kMaskLetterV;
    if (int r = EnterVoiceRecordMode(v, kModeSelectDevice)) return r;

    int event = ListenVoiceLine(v, kModeStartRecord, settings.waitAnswer * 18, mask);
    fax::SessionLog(v.link, "Call progress: %d", event);
    bool faxTone = false;
    switch (event) {
        case 0:
        case kEventListenTimeout:
            // Only a negative result stops here; on success the modem is back in its fax class
            // before the failure is reported.
            if (int r = SelectFaxClass(v); r < 0) return r;
            return Fail(v, fax::kResultNoAnswer);
        case kEventAnswerTone:
            // A fax tone ends a voice call, but for a fax call it is the wanted answer: the
            // introduction and the recording are skipped and the fax set-up follows.
            if (voiceCall) return Fail(v, kResultFaxAnsweredVoice);
            link.session.FaxToneDuringIntro = 1;
            faxTone = true;
            break;
        case kEventVoiceAnswer:
            link.session.CallAnswered = 1;
            break;
        case kEventCallingTone:
            if (int r = SelectFaxClass(v); r < 0) return r;
            return Fail(v, kResultFaxSignalNoReception);
        case kEventHandsetLifted:
            if (int r = SelectFaxClass(v); r < 0) return r;
            return Fail(v, kResultHandsetLifted);
        case kEventLineDropped:
            return Fail(v, fax::kResultBusy);
        case kUserStopped:
            if (voiceCall) return kUserStopped;
            return Fail(v, fax::kResultUserAbort);
        default:
            return event;  // the speakerphone answer (20) and port codes go to the caller
    }

    if (!faxTone) {
        // A voice answered: the introduction.
        const bool hasIntroduction = !job.introduction.empty() && job.play;
        // In a voice call the star goes out before the introduction, or further below when there
        // is none, so it is sent once in either case.
        if (voiceCall && hasIntroduction && (state.sendMode & kSendStarKey)) {
            if (int r = SendVoiceDtmf(v, "*")) return r;
        }
        if (!voiceCall && hasIntroduction) {
            if (int r = PlayProfileTone(v, kFaxIntroductionHz, kFaxIntroductionMs); fax::PortStopped(r)) return r;
            // The called machine may react to the tone just played. An answer tone skips the
            // introduction, a timeout or 0 goes on to it, and other events go back to the caller.
            if (state.sendMode & kSendWaitTonesAfterIntroduction) {
                int tone = ListenVoiceLine(v, kRecordAnswer, kIntroductionToneWaitTicks, kIntroductionToneMask);
                if (tone == kEventAnswerTone) faxTone = true;
                else if (tone == kEventLineDropped) return Fail(v, fax::kResultBusy);
                else if (tone != kEventListenTimeout && tone != 0) return tone;
            } else if (link.port.Sleep(2 * fax::kTickMs) == fax::kPortAbort) {
                return fax::kPortAbort;
            }
        }
        if (hasIntroduction && !faxTone) {
            int r = job.play(v, job.introduction, kPlayIntroduction, mask);
            fax::SessionLog(v.link, "Introduction %s: %d", job.introduction.c_str(), r);
            if (r == kEventAnswerTone) {
                job.faxAnswered = true;
                faxTone = true;
            } else if (r == kEventLineDropped) {
                // A dropped line during the introduction gets a result of its own, since the call
                // had already been answered and was not busy.
                return Fail(v, kResultLineSignals);
            } else if (r) {
                return r;
            }
        }
        if (voiceCall) {
            if (!hasIntroduction && (state.sendMode & kSendStarKey)) {
                if (int r = SendVoiceDtmf(v, "*")) return r;
            }
            return kVoiceCallConnected;
        }
        // Reached when a person answered a fax call and no fax tone has come yet. Of the ways the
        // recording can end, only an answer tone leads on to the fax call; silence to the end or a
        // dropped line means that no fax followed.
        if (!faxTone && (state.sendMode & kSendRecordAnswer) && job.record) {
            if (state.sendMode & kSendBeepBeforeRecording) {
                if (int r = PlayProfileTone(v, job.recTone, job.recToneMs); fax::PortStopped(r)) return r;
            }
            int r = job.record(v, kRecordAnswer, job.answerTicks, kAnswerRecordMask);
            if (r == 0 || r == kEventLineDropped) return Fail(v, fax::kResultNoFaxAfterAnswer);
            if (r == kEventAnswerTone) job.faxAnswered = true;
            else if (r == kUserStopped) return Fail(v, fax::kResultUserAbort);
            else if (r == kEventCallingTone) {
                // The called party's machine calls back in: the fax receiver takes the call.
                if (int s = SelectFaxClass(v); s < 0) return s;
                return kEventCallingTone;
            } else if (r != kEventAnswerTone) {
                return r;
            }
        }
    }
    if (int r = SelectFaxClass(v); r < 0) return r;
    if (link.showStatus) link.showStatus("Инициализация");
    // A classCallSetUp supplied by the link takes precedence over the V.34 set-up, which is meant
    // for kCallClass1Fax. Other call types need none and get 0. A result that is not a port stop
    // does not hold up the call.
    int r = link.classCallSetUp ? link.classCallSetUp() : callType == kCallClass1Fax ? fax::SetupV34Fax(link) : 0;
    if (fax::PortStopped(r)) return r;
    // The line is off hook with the fax machine on it: the modem starts the fax call there.
    return StartCallOnLine(link, line, settings, state);
}

}  // namespace voice
