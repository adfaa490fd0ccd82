/*
 * Answers one incoming call: introductory tones, a script, a greeting, a recording, or a switch to
 * the fax class, as the answer settings ask. RunAnswerSession builds a Session and calls Run,
 * whose stages pass the call on through their return codes. Zero means the fax receiver goes on
 * with the call; an end with a reason returns kSessionFailed and leaves that reason in
 * link.sessionResult; other codes tell the caller what was taken or is to follow. The stages share
 * the line's event state, the hand-off request and the path and length of the current recording,
 * which must be kept or deleted before the session returns.
 */
#include "kxdrv32/voice/answer_session.h"

#include <cstdio>
#include <filesystem>

#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/fax_call.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/voice_call.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/voice/voice_events.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_messages.h"
#include "kxdrv32/voice/voice_playback.h"
#include "kxdrv32/voice/voice_stream.h"
#include "kxdrv32/voice/wait_for_call.h"

namespace voice {
namespace {

constexpr int kLineModeTones = 7;
constexpr int kPlayModeSelectDevice = 0x4000;
constexpr int kPlayEntryExtra = 0x11;    // port speed and play format, with the greeting
constexpr int kRecordEntryExtra = 0x1;   // port speed, without the greeting
constexpr int kGreetingPlay = 0x61;      // port speed, start play, stop at its end
constexpr int kPhrasePlay = 0x71;        // with the play format again
constexpr int kRecordKind = 13;          // port speed, record format, start record
constexpr uint32_t kGreetingMask = 0x100340;
constexpr uint32_t kRecordMask = 0x100740;
constexpr uint32_t kConcludingMask = 0x40;
constexpr uint32_t kNoScriptStarMask = 0x400000;
constexpr int32_t kAnswerNoScriptStar = 0x4000;
constexpr uint32_t kChipNoToneOnIncoming = 0x8;
constexpr int32_t kFaxAdaptiveWithoutClass = 0xE0;  // 0x20, 0x40, 0x80 ...
constexpr int32_t kFaxAdaptiveClassBit = 0x10;      // ... without 0x10: the class is left alone
// Chip families that keep their answer form over the switch to fax.
constexpr int32_t kChipAnswersInWords1 = 52;
constexpr int32_t kChipAnswersInWords2 = 71;

const char kSilenceText[] = "Recording terminated due to detection of silence on the telephone line";

// Only looks at the two off-hook bits and leaves them set. Whoever decides to go on with the call
// must clear them, or the next check ends the session.
bool HandsetPending(const VoiceLine& v) { return (v.events.state & (kStateOffHook | kStateOffHook2)) != 0; }

// One answered call. It holds references, so the line, settings and callbacks must outlive it, and
// changes to a reach the caller's AnswerSettings. RunAnswerSession fills it with a positional
// brace list, so the order of the data members must match that list.
struct Session {
    VoiceLine& v;
    AnswerSettings& a;
    const AnswerMachineSettings& s;
    const AnswerSessionCalls& calls;
    // The session's own copy: Run clears the select-device bit in it once the tones have taken the
    // line.
    int playFlags;
    bool handoffRequested = false;
    std::string message;    // the recorded message, while it is on disk
    // Length of the recording in tenths of a second, set by RecordVoice and compared with
    // minRecTime * 10.
    int32_t tenths = 0;

    fax::FaxLink& link() { return v.link; }
    bool Fax() const { return (a.answerMode & kAnswerFax) != 0; }
    bool Handoff() const { return (a.handoff & kHandoffOn) != 0; }

    // Ends a stage with a reason: the reason goes to sessionResult, while the return value is the
    // same kSessionFailed for each reason. UserStopped reads this pair back.
    int Code(int32_t code) {
        v.link.sessionResult = code;
        return fax::kSessionFailed;
    }
    // The callback hears both the request and its withdrawal, so a path that asks for the hand-off
    // and then ends otherwise has to call this again with false.
    void RequestHandoff(bool on) {
        handoffRequested = on;
        if (calls.handoffRequest) calls.handoffRequest(on);
    }
    int FaxClass() {
        const int r = SelectFaxClass(v);
        return r;
    }
    // Clears the path as well as the file, which turns a following KeepMessage into a no-op;
    // several callers delete on a condition and then call KeepMessage regardless. The error_code
    // overload keeps a failed removal from throwing.
    void DeleteMessage() {
        if (message.empty()) return;
        std::error_code ec;
        std::filesystem::remove(message, ec);
        fax::SessionLog(v.link, "\"%s\" deleted", message.c_str());
        message.clear();
        tenths = 0;
    }
    // The message gets its record: now (something follows in the call) or at the session's end.
    void KeepMessage(bool logNow) {
        if (message.empty()) return;
        // With logNow false the path stays set, so a second call would report the same message
        // again. Each path through the session should therefore reach this once.
        if (calls.messageKept) calls.messageKept(message, tenths, logNow);
        if (logNow) message.clear();
    }
    // Two more than the minimum recording time is asked for: with minRecTime 3 the limit is (3 +
    // 2) * 10 = 50 tenths, so 49 is too short and 50 is enough.
    bool LongEnough() const { return tenths >= (s.minRecTime + 2) * 10; }

    // Adds the calling tone and the third tone to a listening mask only when the settings can act
    // on them. The code that receives these events still tests Fax() and Handoff() itself.
    uint32_t Extra(uint32_t mask) const {
        if (Fax()) mask |= kMaskCallingTone;
        if (Handoff()) mask |= kMaskThirdTone;
        return mask;
    }

    int RunScript(bool commandTyped) {
        if (!calls.runScript) {
            fax::SessionLog(v.link, "!! No answering script to run: the call ends");
            return kAnswerMessageTaken;
        }
        const int r = calls.runScript(commandTyped);
        // A script's plain 0 is replaced, because 0 from Run would mean that the fax receiver
        // takes the call.
        return r == 0 ? kAnswerMessageTaken : r;
    }

    // The user stopped the voice function: a play reports it as code 8.
    bool UserStopped(int r) const {
        return r == kUserStopped || (r == fax::kSessionFailed && v.link.sessionResult == kResultAnswerStopped);
    }

    // The user takes the call on the speakerphone (Conference); without it the call ends.
    int Speakerphone() {
        if (!s.conference || !calls.speakerphone) return Code(kResultAnswerStopped);
        fax::SessionLog(v.link, "SpeakerPhone");
        if (calls.eventText) calls.eventText("SpeakerPhone");
        v.line.ShowState(kLineModeSpeakerphone, kPhaseSpeakerphone);
        bool followedUp = false;
        const int r = calls.speakerphone(followedUp);
        // A stopped port goes up unchanged; other results of the speakerphone matter only when a
        // follow-up mode has ended the call.
        if (fax::PortStopped(r)) return r;
        // A follow-up mode ended the call with its own records: nothing more for the receiver.
        if (followedUp) return r == 0 ? kAnswerNothingMore : r;
        return Code(kResultAnswerStopped);
    }

    // Plays up to n tones and listens after each one. Returns 0 when all were played or the time
    // ran out, the event code for a calling tone, third tone or key command, and otherwise the end
    // of the session.
    int IntroductoryTones() {
        v.line.ShowState(kLineModeTones, fax::kPhaseAnswering);
        // A count in hooters wins over the configured aonCalls.
        const int n = a.hooters > 0 ? a.hooters : s.aonCalls;
        const uint32_t start = v.link.port.Ticks();
        // Upper limit for the whole stage, with two spare rounds; the first pause counts too, as
        // start is read before it. With a 400 ms tone, a 600 ms pause, n = 3 and aonCalls = 5 it
        // is 1000 * (5 + 2) = 7000 ms, converted to ticks.
        const uint32_t budget =
            static_cast<uint32_t>((s.aonTime4 + s.aonPause) * (std::max(n, s.aonCalls) + 2) / fax::kTickMs);
        // A pause shorter than one tick would divide to 0, so at least one tick is listened.
        const int pauseTicks = std::max(s.aonPause / fax::kTickMs, 1);
        if (int r = v.link.port.Sleep(s.aonPause)) return r;
        const uint32_t mask = Extra(kGreetingMask);
        for (int i = 0; i < n && fax::TicksSince(v.link, start) < budget; ++i) {
            if (int r = PlayProfileTone(v, s.aonFreq, s.aonTime4); r != 0) return UserStopped(r) ? Speakerphone() : r;
            int event = ListenVoiceLine(v, kModeStartRecord, pauseTicks, mask);
            switch (event) {
                case 0:
                case kEventListenTimeout: continue;
                case kEventCallingTone: return kEventCallingTone;
                case kEventThirdTone: return kEventThirdTone;
                case kEventKeyCommand: return kEventKeyCommand;
                case kEventHandsetLifted: return Code(kResultHandsetLifted);
                case kUserStopped: return Speakerphone();
                // The caller has gone: the stage still returns kSessionFailed, but with kResultOk
                // as the reason.
                case kEventLineDropped:
                case kEventHandsetDown: return Code(fax::kResultOk);
                default: return event;
            }
        }
        return 0;
    }

    int Greeting() {
        const std::string& file = a.greeting;
        if (calls.greetingPlayed) calls.greetingPlayed(file);
        uint32_t mask = Extra(kGreetingMask);
        // The extra mask bit is added only if no script is named.
        if ((a.answerMode & kAnswerNoScriptStar) && a.script.empty()) mask |= kNoScriptStarMask;
        return PlayVoiceOrMix(v, kGreetingPlay, file, mask);
    }

    // After a recording that ended on silence.
    int AfterSilence() {
        if (calls.eventText) calls.eventText(kSilenceText);
        if ((a.handoff & kHandoffFaxOnSilence) || LongEnough()) {
            KeepMessage(false);
            return kAnswerMessageTaken;
        }
        if (!Handoff()) {
            if (Fax()) return FaxAfterMessage();
            if (!message.empty()) {
                KeepMessage(false);
                return kAnswerMessageTaken;
            }
            return Code(kResultNoMessage);
        }
        RequestHandoff(true);
        if ((a.handoff & kHandoffOnSilence) || (!Fax() && (a.handoff & kHandoffAdaptive))) {
            DeleteMessage();
            return kAnswerHandoffOnSilence;
        }
        if (!Fax()) {
            RequestHandoff(false);
            KeepMessage(false);
            return kAnswerMessageTaken;
        }
        // Logged now because the call goes on, and the path is cleared with it.
        KeepMessage(true);
        // Any of the bits 0x20, 0x40 and 0x80 without 0x10 returns 0 with no class command. For
        // example, 0x20 & 0xE0 is nonzero and 0x20 & 0x10 is 0, so the class stays; with 0x30
        // FaxClass is called.
        if ((a.handoff & kFaxAdaptiveWithoutClass) && !(a.handoff & kFaxAdaptiveClassBit)) return 0;
        return FaxClass();
    }

    // The caller turned out to be a fax machine after a message began.
    int FaxAfterMessage() {
        // A short recording is probably just the start of the fax tone. With minRecTime 3, 45
        // tenths are deleted and KeepMessage then does nothing, while 50 tenths get their record
        // before the class changes.
        if (!LongEnough()) DeleteMessage();
        KeepMessage(true);
        return FaxClass();
    }

    // Records the message and settles its fate by the event that ended it. Each branch that may
    // hold a recording keeps or deletes it before returning, and anything that starts afterwards,
    // such as a script or the speakerphone, comes after that.
    int Record() {
        if (a.answerMode & kAnswerBeep) {
            if (int r = PlayProfileTone(v, s.recTone, s.recToneLen)) return r;
        }
        if (HandsetPending(v)) return Code(kResultAnswerStopped);
        const uint32_t mask = Extra(kRecordMask);
        int r = RecordVoice(v, kRecordKind, std::string(), a.recordTicks, mask, &message, &tenths);
        if (UserStopped(r)) r = kUserStopped;
        switch (r) {
            case 0:
            case 10: {
                if (a.answerMode & kAnswerConcluding) {
                    // The phrase still follows in the call, so the message is recorded first and
                    // is not lost if the play fails. Only a stopped port changes the result after
                    // that.
                    KeepMessage(true);
                    int p = PlayVoiceOrMix(v, kPhrasePlay, a.concluding, kConcludingMask);
                    if (fax::PortStopped(p)) return p;
                } else {
                    KeepMessage(false);
                }
                return kAnswerMessageTaken;
            }
            case kEventCallingTone:
                if (!Fax()) {
                    KeepMessage(false);
                    return Code(kResultFaxSignalNoReception);
                }
                return FaxAfterMessage();
            case kEventThirdTone:
                if (!Handoff()) {
                    KeepMessage(false);
                    return Code(kResultDataCallRefused);
                }
                RequestHandoff(true);
                DeleteMessage();
                return kAnswerHandoff;
            case kEventKeyCommand:
                DeleteMessage();
                return RunScript(true);
            case kEventSilence: return AfterSilence();
            case kEventHandsetLifted:
                KeepMessage(false);
                return Code(kResultHandsetLifted);
            case kEventLineDropped:
                if (message.empty()) return Code(kResultNoMessage);
                KeepMessage(false);
                return kAnswerMessageTaken;
            case kUserStopped:
                // This limit has no extra two: with minRecTime 3, a recording of 40 tenths
                // survives a stop by the user, though a fax tone would have deleted it.
                if (tenths < s.minRecTime * 10) DeleteMessage();  // shorter than the shortest message
                KeepMessage(false);
                return Speakerphone();
            case kEventLetterV:
                DeleteMessage();
                return Speakerphone();
            default:
                KeepMessage(false);
                return r;
        }
    }

    // Neither greeting nor recording: the hand-off bits decide.
    int NothingToSay() {
        if (a.handoff & kHandoffFaxOnSilence) {
            int r = FaxClass();
            if (r != 0) return r;
            // The switch has succeeded, but the session ends with kAnswerNothingMore in place of
            // 0, so RunAnswerSession does not send its command for the fax receiver.
            RequestHandoff(false);
            return kAnswerNothingMore;
        }
        if (Handoff()) {
            RequestHandoff(true);
            if (a.handoff & kHandoffOnSilence) return kAnswerHandoffOnSilence;
            if (Fax()) {
                if ((a.handoff & kFaxAdaptiveWithoutClass) && !(a.handoff & kFaxAdaptiveClassBit)) return 0;
                return FaxClass();
            }
            if (a.handoff & kHandoffAdaptive) return kAnswerHandoffOnSilence;
            int r = FaxClass();
            if (r != 0) return r;
            RequestHandoff(false);
            return kAnswerNothingMore;
        }
        if (!Fax()) return kAnswerNothingMore;
        return FaxClass();
    }

    // Takes the stages in a fixed order: voice class, script, tones, caller filter, fax alone,
    // then greeting and recording. A stage that settles the call returns at once, and later stages
    // rely on the mode the earlier ones entered.
    int Run(int32_t callRejected) {
        const int32_t mode = a.answerMode;
        v.analysisFlags = AnalysisOfAnswerMode(mode, false);
        const bool noneAtAll = !(mode & kAnswerAnyMask);
        if ((mode & kAnswerVoiceMask) || noneAtAll || a.hooters || a.scriptSwitch) {
            if (int r = EnterVoiceClass(v)) return r;
        } else if (Fax() && Handoff()) {
            RequestHandoff(true);
        }
        // Compiled whenever a script is named, even with scriptSwitch off, and before any stage
        // that can run it on a key command. The result decides only the immediate start below: a
        // script that fails to compile falls through to the ordinary answer.
        const bool scriptSet = !a.script.empty() && calls.compileScript && calls.compileScript() == 0;
        if (HandsetPending(v)) {
            if (!s.dleAnalisDelay) return Code(kResultHandsetLifted);
            // With dleAnalisDelay set, an early off-hook report is dropped and the call goes on.
            // If the bits stayed, the checks further down would end it.
            v.events.state &= ~(kStateOffHook | kStateOffHook2);
        }
        if (a.scriptSwitch && scriptSet) {
            if (int r = EnterVoicePlayMode(v, playFlags | kPlayEntryExtra)) return r;
            return RunScript(false);
        }
        if (noneAtAll || a.hooters) {
            // With no answer mode at all, the count is zeroed so that IntroductoryTones falls back
            // to aonCalls.
            if (noneAtAll) a.hooters = 0;
            if (int r = EnterVoicePlayMode(v, playFlags | kPlayEntryExtra)) return r;
            playFlags &= ~kPlayModeSelectDevice;  // the line is taken now
            int r = IntroductoryTones();
            if (r == kEventCallingTone) {
                if (!Fax()) return Code(kResultFaxSignalNoReception);
                return FaxClass();
            }
            if (r == kEventThirdTone) {
                if (!Handoff()) return Code(kResultDataCallRefused);
                RequestHandoff(true);
                return kAnswerHandoff;
            }
            if (r == kEventKeyCommand) return RunScript(true);
            if (r != 0) return r;
        }
        // Tested after the script and the tones, so a rejected call can still get those, but no
        // greeting, recording or fax reception.
        if (callRejected) {
            fax::SessionLog(v.link, "Call rejected by the caller filter (%d)", callRejected);
            return Code(kResultAnswerStopped);
        }
        if (Fax() && !(a.answerMode & kAnswerVoiceMask)) return FaxClass();

        // The voice stage.
        v.line.ShowState(fax::kLineModeReceiving, fax::kPhaseAnswering);
        // Written into the caller's settings and left there. It does not alter this session's
        // analysis flags, which were computed at the start of Run.
        if (!(v.profile.chipFlags & kChipNoToneOnIncoming)) a.answerMode |= kAnswerTonesOnOutgoing;
        const bool greeting = (a.answerMode & kAnswerGreeting) != 0 && !a.greeting.empty();
        int r = greeting ? EnterVoicePlayMode(v, playFlags | kPlayEntryExtra)
                         : EnterVoiceRecordMode(v, playFlags | kRecordEntryExtra);
        if (r != 0) return r;
        if (HandsetPending(v)) {
            if (!s.dleAnalisDelay) return Code(kResultHandsetLifted);
            v.events.state &= ~(kStateOffHook | kStateOffHook2);
        }
        // The bit is still set only if no introductory tones were played; then the line gets a
        // pause here, given in seconds, so 2 sleeps 2000 ms.
        if (playFlags & kPlayModeSelectDevice) {
            if (int p = v.link.port.Sleep(s.withoutAonPause * 1000)) return p;
        }
        if (greeting) {
            r = Greeting();
            if (UserStopped(r)) return Speakerphone();
            switch (r) {
                case 0:
                case 23: break;
                case kEventCallingTone:
                    if (!Fax()) return Code(kResultFaxSignalNoReception);
                    fax::SessionLog(v.link, "Fax calling tone during the greeting");
                    return FaxClass();
                case kEventThirdTone:
                    if (!Handoff()) return Code(kResultDataCallRefused);
                    RequestHandoff(true);
                    return kAnswerHandoff;
                case kEventKeyCommand: return RunScript(true);
                case kEventHandsetLifted: return Code(kResultHandsetLifted);
                case kEventLineDropped: return Code(kResultLineSignals);
                case kEventLetterV:
                case kUserStopped: return Speakerphone();
                default: return r;
            }
        }
        if (a.answerMode & kAnswerRecord) return Record();
        if (greeting) return kAnswerNothingMore;
        return NothingToSay();
    }
};

}  // namespace

// The tones-on-outgoing bit turns on spectrum analysis only for outgoing calls, whereas
// kAnswerSpectrum does so in both directions. The DLE part does not depend on direction.
uint32_t AnalysisOfAnswerMode(int32_t mode, bool outgoing) {
    const bool spectrum = (mode & static_cast<int32_t>(kAnswerSpectrum)) || (outgoing && (mode & kAnswerTonesOnOutgoing));
    return (spectrum ? kAnalysisSpectrum : 0) | ((mode & static_cast<int32_t>(kAnswerDleAnalysis)) ? kAnalysisDle : 0);
}

// Returns the path of a greeting file that the settings need but that cannot be opened for
// reading, or an empty string if nothing is missing. A greeting that is not a file source is not
// checked.
std::string MissingGreeting(const AnswerSettings& answer) {
    if (answer.scriptSwitch || !(answer.answerMode & kAnswerGreeting) || answer.greeting.empty()) return {};
    if (!IsFileSource(answer.greeting)) return {};
    if (std::FILE* f = std::fopen(answer.greeting.c_str(), "rb")) {
        std::fclose(f);
        return {};
    }
    return answer.greeting;
}

int RunAnswerSession(VoiceLine& v, AnswerSettings& answer, const AnswerMachineSettings& settings,
                     const AnswerSessionCalls& calls, int playFlags, int32_t callRejected) {
    // Put back at the end, since the session's play and record steps may leave another format row
    // selected.
    const int32_t savedRow = v.settings.formatRow;
    v.line.ShowState(fax::kLineModeUnchanged, fax::kPhaseAnswering);
    fax::SessionLog(v.link, "Answer session (%03X)", answer.answerMode);
    Session session{v, answer, settings, calls, playFlags, false, {}, 0};
    int r = session.Run(callRejected);
    if (r == 0 && v.settings.chipCode != kChipAnswersInWords1 && v.settings.chipCode != kChipAnswersInWords2) {
        // The fax receiver takes the call: the modem answers in words again.
        int q = VoiceCommandOk(v, "ATQ0V1E0");
        // Only an aborted port overrides the 0; the fax receiver still gets the call if the modem
        // merely refuses the command.
        if (q == fax::kPortAbort) r = q;
    }
    // The tone count holds for one call, and leftover line events must not reach the next one.
    answer.hooters = 0;
    v.events.state = 0;
    v.settings.formatRow = savedRow;
    if (v.link.showStatus) v.link.showStatus("");
    fax::SessionLog(v.link, "Answer session result %d", r);
    return r;
}


}  // namespace voice
