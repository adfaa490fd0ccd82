#include "kxdrv32/voice/snoop_mode.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <utility>

#include "kxdrv32/core/modem/modem_commands.h"
#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_messages.h"
#include "kxdrv32/voice/voice_profile.h"
#include "kxdrv32/voice/voice_stream.h"

namespace voice {
namespace {

using fax::kPortAbort;

constexpr int kWaitingStatus = 384;
constexpr int kHangingUpStatus = 258;
constexpr int kInitialisingStatus = 260;
constexpr int kLineModeCall = 3;
constexpr int32_t kResultStopped = 8;
constexpr int32_t kResultInitRefused = 35;
constexpr int kOneDayMs = 86'400'000;
constexpr int kNoLimitTicks = 0x7FFFFFFF;
constexpr uint32_t kChipSilenceVss = 0x200000;  // AT#VSS=0#VSD=0#VLS=3
constexpr uint32_t kChipSilenceS31 = 0x400000;  // ATS31=255#VSS=0#VSD=0

// The entry flags of EnterVoiceRecordMode the mode works with.
constexpr int kEntryPort = kModePortSpeed;
constexpr int kEntryVoice = kModeEnterVoice;
constexpr int kEntryFormat = kModeRecordFormat;
constexpr int kEntryStart = kModeStartRecord;
constexpr int kEntryDevice = kModeSelectDevice;

// The line's own caller-ID command, else the profile's.
std::string CallerIdCommand(VoiceLine& v, const WaitSettings& w, const SnoopSettings& s) {
    if (!s.cidCommand.empty()) return s.cidCommand;
    if (!w.cidCommand.empty()) return w.cidCommand;
    const char* own = v.profile.chip().callerIdOn;
    return std::string(own, strnlen(own, sizeof v.profile.chip().callerIdOn));
}

int64_t WallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The steps of one run.
enum class Step {
    kWaitingTurn, kRingLoop, kAnswer, kAnswerRequest, kRegistration, kResultTable, kEndOfCall, kCloseCall,
    kAfterCall, kOutgoing, kPutDown, kBlocking, kLineStatus, kDone
};

struct Snooper {
    VoiceLine& v;
    const WaitSettings& w;
    RingState& ring;
    WaitLine& waitLine;
    const SnoopSettings& s;
    const SnoopCalls& calls;
    fax::FaxLink& link;
    uint32_t flags;
    int reason;

    int entry = 0;           // the flags of the next voice-mode entry
    int pending = kEntryPort | kEntryFormat;  // added to the first entry
    bool voiceEntered = false;
    bool record = false;     // this turn's calls are recorded
    uint32_t mask = 0;
    bool followUp = false;   // a new outgoing call follows the one being closed
    std::string followDigits{};
    bool dialRule = false;   // the dial rules found the dialled number complete
    int64_t lastRingMs = 0, registrationMs = 0, digitChangeMs = 0;
    size_t digitLength = 0;
    bool pulseLocation = true;  // the dialling location dials by pulse (assumed until asked)
    int32_t blockingT1 = 0, blockingT2 = 0, blockingT3 = 0;
    std::string messageName{};  // the message of a call held over a put-down
    std::string messageFile{};  // the call's recording
    int32_t messageTenths = 0;
    int value = 0;             // the value the result table acts on
    int result = 0;
    bool renderAtEnd = true;
    bool cancelled = false;

    bool S22() const { return (v.profile.chipFlags & kChipAonRegisters24) != 0; }
    bool S111() const { return (v.profile.chipFlags & kChipAonRegisters23) != 0; }
    bool Family() const { return S22() || S111(); }
    bool Watched(bool incoming) const {
        return incoming ? (flags & kSnoopIncoming) != 0 : (flags & kSnoopOutgoing) != 0;
    }
    bool OwnSessions() const { return (flags & kSnoopOwnSessions) != 0; }
    bool Hidden() const { return (flags & kSnoopHidden) != 0; }
    bool LineClosesSessions() const { return s.comLine && !OwnSessions(); }

    std::string& Dialled() { return v.events.dialled; }
    std::string Rendered() {
        char text[128];
        FormatPulseToneDigits(text, Dialled().c_str(), sizeof text);
        return text;
    }

    void Status(int mode, int phase) { v.line.ShowState(mode, phase); }

    // Ends the run: `r` is the result.
    Step End(int r) {
        result = r;
        return Step::kDone;
    }
    Step Cancel() {
        if (link.showStatus) link.showStatus("");
        cancelled = true;
        return End(kSnoopNothing);
    }
    Step Stopped() {
        link.sessionResult = kResultStopped;
        return End(fax::kSessionFailed);
    }

    // Reads one response line and takes what it reports (handset, digits, caller ID): 0, a
    // timeout, kPortAbort or kPortFailed.
    int ReadLineEvent(std::string& line) {
        line.clear();
        int r = link.port.ReadResponse(1, line);
        if (r == 0) ParseLineEvent(v, line);
        return r;
    }

    void CallerIdentified() {
        waitLine.CallerIdentified(ring.caller);
        if (!ring.caller.number.empty()) ProcessCaller();
    }
    void ProcessCaller() {
        if (!ProcessCallerId(link, w.caller, ring.caller, ring.callerState, ring.answer, kCallerFromRings)) return;
        if (ring.callerState.rejected || ring.callerState.neverAnswer) {
            ring.ringLimit = kRingNever;
            fax::SessionLog(link, "~Number of rings %d", ring.ringLimit);
        }
        waitLine.CallerProcessed(ring.caller, ring.callerState);
    }

    // --- start ---

    int ReadRingCounter() {
        link.lastCommand = "ATS1?";
        if (int r = link.port.SendCommand("ATS1?")) return r;
        std::string line;
        int r = link.port.ReadResponse(54, line);
        if (r) return r;
        if (line.empty() || line[0] < '0' || line[0] > '9') {
            ParseLineEvent(v, line);
            if ((r = link.port.ReadResponse(54, line))) return r;
        }
        ring.incomingCall = std::atoi(line.c_str()) != 0;
        std::string final;
        return link.port.ReadResponse(54, final);
    }

    // A register command and its answer, with a line event before the answer taken.
    int RegisterCommand(const std::string& command, int firstTicks) {
        link.lastCommand = command;
        if (int r = link.port.SendCommand(command)) return r;
        std::string line;
        int r = link.port.ReadResponse(firstTicks, line);
        if (r) return r;
        if (ParseLineEvent(v, line)) {
            if ((r = link.port.ReadResponse(54, line))) return r;
        }
        return line == "ERROR" ? fax::kPortErrorAnswer : 0;
    }

    Step Start() {
        v.analysisFlags |= kAnalysisSpectrum;
        fax::SessionLog(link, "%s (%05X)", "$ SnoopMode $", flags);
        link.port.Log(SnoopWatchText(flags));
        link.port.Log(std::string("~Hidden connection: ") + (Hidden() ? "On" : "Off"));
        lastRingMs = WallMs();
        if (reason & kSnoopHandsetUp) v.events.state |= kStateOffHook;
        if (reason & kSnoopRinging) {
            ring.incomingCall = true;
        } else if (calls.ringNoted && calls.ringNoted()) {
            ring.incomingCall = true;
        } else if (int r = ReadRingCounter()) {
            return r == kPortAbort ? Cancel() : End(r);
        }
        if (!ring.incomingCall && !(flags & kSnoopOutgoing) && LineClosesSessions()) {
            renderAtEnd = false;
            return End(kSnoopNothing);
        }
        if (ring.incomingCall) {
            if (w.directAcceptRingMode && !(OwnSessions() && Hidden())) {
                if (EnableDistinctiveReports() == kPortAbort) return Cancel();
            }
            if (!(flags & kSnoopIncoming)) return End(kSnoopNotWatched);
        }
        const int device = Hidden() ? kDeviceLineWithoutConnection : s.lineDirectIn;
        LoadVoiceProfile(v, device, device, v.settings.formatRow, v.settings.formatRow);
        if (int r = EnterVoiceRecordMode(v, kEntryPort)) return End(r);
        if (Family() && (OwnSessions() || !s.comLine) && Hidden()) {
            if (S22()) {
                if (int r = RegisterCommand("AT#CLS=8A", 72)) return End(r);
                const char* second = (flags & kSnoopUntilPutDown) ? "ATS19.7=1S52.0=0H#CLS=8S52.0=1"
                                                                  : "ATS19.7=1S111=2H#CLS=8";
                if (int r = RegisterCommand(second, 54)) return End(r);
                v.inVoiceClass = true;
                entry = kEntryDevice | kEntryPort | kEntryFormat;
            } else {
                if (int r = RegisterCommand("ATS111.0=1S111.1=1S111.3=1", 72)) return End(r);
                entry = kEntryDevice | kEntryPort | kEntryVoice | kEntryFormat;
            }
        } else if (Family()) {
            entry = kEntryDevice | kEntryPort | kEntryVoice | kEntryFormat;
        } else {
            if ((flags & kSnoopUntilPutDown) || (OwnSessions() && (flags & kSnoopOutgoing))) {
                if (int r = EnterVoiceRecordMode(v, kEntryPort | kEntryVoice | kEntryFormat)) return End(r);
                if (int r = ReenableCallReports(v, w, s)) return End(r);
                entry = kEntryDevice;
            } else {
                if (OwnSessions()) {
                    if (int r = ReenableCallReports(v, w, s)) return End(r);
                }
                entry = kEntryDevice | kEntryPort | kEntryVoice | kEntryFormat;
            }
            pending = 0;
        }
        // The plain wait's set-up, which switches the caller-ID report on, runs only after the
        // mode: without this a first snooped call would never get its number.
        if ((w.pCid || (flags & kSnoopCallerId)) && (flags & kSnoopIncoming) && !OwnSessions()) {
            const std::string command = CallerIdCommand(v, w, s);
            if (!command.empty() && fax::CommandOk(link, command, 90) == kPortAbort) return Cancel();
        }
        if (ring.ringCount > 0) waitLine.AnnounceRing(ring.ringCount, ring.ringLimit);
        return Step::kWaitingTurn;
    }

    int EnableDistinctiveReports() {
        std::string command = w.distinctiveRingCommand;
        std::string init = w.initString;
        for (char& c : init) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (command.empty() || init.find("+vdr=") != std::string::npos) return 0;
        std::string lower = command;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "at+vdr=1,5") command = "at+vdr=1,6";
        return fax::CommandOk(link, command, 90) == kPortAbort ? kPortAbort : 0;
    }

    // --- waiting ---

    void SnoopSilence() {
        v.level.silenceVolume = std::max(s.silenceVolume, 1);
        v.level.silenceLength = s.silenceLength;
        v.settings.silenceVolume = v.level.silenceVolume;
        v.settings.silenceLength = s.silenceLength;
        v.settings.maxSilenceVar = s.maxSilenceVar;
    }

    Step WaitingTurn() {
        if (!S22()) blockingT1 = blockingT2 = blockingT3 = 0;
        else {
            blockingT1 = s.blockingT1;
            blockingT2 = s.blockingT2;
            blockingT3 = s.blockingT3;
        }
        v.events.lastHandsetTick = v.events.lastKeyTick = link.port.Ticks();
        if (Hidden()) SnoopSilence();
        v.events.parallelCall = true;
        record = ring.incomingCall ? (flags & (kSnoopIncoming | kSnoopRecordIncoming)) ==
                                         (kSnoopIncoming | kSnoopRecordIncoming)
                                   : (flags & (kSnoopOutgoing | kSnoopRecordOutgoing)) ==
                                         (kSnoopOutgoing | kSnoopRecordOutgoing);
        mask = s.cutNumber ? 0 : kMaskDialledDigits;
        if (flags & kSnoopUntilPutDown) mask |= kMaskHandsetDown;
        else if (flags & kSnoopUntilSilence) mask |= kMaskSilence | kMaskBusy;
        else mask |= kMaskHandsetDown | kMaskSilence | kMaskBusy;
        link.port.Log("SnoopMode: Waiting a call");
        v.displayMode = 2;
        Status(fax::kLineModeWaiting, kWaitingStatus);
        if (link.showStatus) link.showStatus("Ожидание звонка");
        if (Hidden() && OwnSessions() && !Family()) return Step::kLineStatus;
        if (reason & kSnoopHandsetUp) return ring.incomingCall ? Step::kRegistration : Step::kOutgoing;
        return Step::kRingLoop;
    }

    int LimitOfRing() {
        if (ring.callerState.rejected || ring.callerState.neverAnswer) return kRingNever;
        // A line whose sessions are its own counts the messages for the toll saver on the first ring.
        return waitLine.RingLimit(w.ringLimitOfType[std::clamp(ring.ringType, 0, 4)],
                                  ring.ringCount == 0 && OwnSessions());
    }

    Step RingLoop() {
        for (;;) {
            if (waitLine.AnswerNowRequested()) return Step::kAnswerRequest;
            std::string line;
            const int r = ReadLineEvent(line);
            if (r == kPortAbort) return waitLine.AnswerNowRequested() ? Step::kAnswerRequest : Cancel();
            if (r == fax::kPortFailed) return End(r);  // the device has gone: every read fails at once
            if (v.events.state & kStateOffHook) {
                if (!ring.incomingCall) {
                    registrationMs = WallMs();
                    return Step::kOutgoing;
                }
                if ((flags & kSnoopCallerId) && S111()) {
                    const int down = WaitOnHook(v, 3000);
                    if (down == kPortAbort) return Cancel();
                    if (down == fax::kPortFailed) return End(down);
                }
                return Step::kRegistration;
            }
            const bool ringLine = r == 0 && line.rfind("RING", 0) == 0;
            if (ringLine) {
                lastRingMs = WallMs();
                ring.incomingCall = true;
                if (w.directAcceptRingMode) {
                    ring.ringType = RingTypeOfLine(line);
                    if (!(w.directAcceptRingMode & (1 << ring.ringType))) continue;
                }
                if (const int limit = LimitOfRing(); limit != ring.ringLimit) {
                    ring.ringLimit = limit;
                    fax::SessionLog(link, "~Number of rings %d", ring.ringLimit);
                }
                ++ring.ringCount;
                fax::SessionLog(link, "Detected RING %i of %i", ring.ringCount, ring.ringLimit);
                if (ring.ringCount < ring.ringLimit || ring.callerState.rejected) {
                    waitLine.AnnounceRing(ring.ringCount, ring.ringLimit);
                    continue;
                }
                if (w.pCid && ring.caller.number.empty()) {
                    ring.caller.number = "[x]";
                    CallerIdentified();
                }
                if ((w.answerMode[0] & kAnswerMonitoring) && ring.ringLimit < kRingLimitNeverAnswers)
                    return Step::kAnswer;
                waitLine.AnnounceRing(ring.ringCount, ring.ringLimit);
                if (ring.ringLimit >= kRingLimitNeverAnswers) continue;
                return Step::kAnswer;
            }
            if (WallMs() - lastRingMs > int64_t{s.maxRingPause} * 1000) {
                if (ring.ringCount == 0) {
                    ring.incomingCall = false;
                    lastRingMs = WallMs();
                    continue;
                }
                if (flags & kSnoopUntilPutDown) {
                    if (ring.caller.number.empty()) ring.caller.number = "[x]";
                    waitLine.CallerIdentified(ring.caller);
                    link.sessionResult = kResultRingsStopped;
                    renderAtEnd = false;
                    return End(fax::kSessionFailed);
                }
                // Nobody heard the line answer: a parallel telephone took the call.
                link.port.Log("SnoopMode: the rings stopped, the call was taken on a parallel telephone");
                v.events.state |= kStateOffHook;
                return Step::kRegistration;
            }
        }
    }

    Step Answer() {
        v.events.parallelCall = false;
        renderAtEnd = false;
        if (int r = DisableAonRegisters(v, false)) return End(r);
        if (voiceEntered) {
            if (int r = VoiceCommandOk(v, "ATH0"); r == kPortAbort) return End(r);
            v.inVoiceClass = false;
        } else if (v.inVoiceClass) {
            if (int r = SelectFaxClass(v)) return End(r);
        }
        return End(kSnoopAnswerNow);
    }

    // --- the call ---

    int32_t RecordLimit() {
        const int32_t bytesPerSecond = std::max(v.profile.recordRate, 11025) * 2;
        const int64_t free = calls.freeBytes ? calls.freeBytes(v.settings.receiveFolder)
                                             : FolderFreeBytes(v.settings.receiveFolder);
        const int32_t ticks = SnoopRecordLimit(s, free, bytesPerSecond);
        fax::SessionLog(link, "SnoopMode: recording up to %d s", ticks / 18);
        return ticks;
    }

    Step Registration() {
        link.port.Log("SnoopMode: Call registration is starting");
        if (calls.callStarts) calls.callStarts();
        const bool incoming = ring.incomingCall;
        ring.ringCount = 0;
        registrationMs = WallMs();
        v.events.lastHandsetTick = link.port.Ticks();
        const bool watched = Watched(incoming);
        int failure = 0;
        if (watched || !(flags & kSnoopUntilPutDown) || Hidden()) {
            if (!(entry & kEntryStart)) {
                if (entry & kEntryDevice) {
                    if (Hidden() && (v.profile.chipFlags & (kChipSilenceVss | kChipSilenceS31))) {
                        failure = EnterVoiceRecordMode(v, kEntryPort | kEntryVoice | kEntryFormat);
                        entry = kEntryDevice;
                        if (!failure && (v.profile.chipFlags & kChipSilenceVss))
                            failure = VoiceCommandOk(v, "AT#VSS=0#VSD=0#VLS=3");
                        if (!failure && (v.profile.chipFlags & kChipSilenceS31) &&
                            VoiceCommandOk(v, "ATS31=255#VSS=0#VSD=0") == kPortAbort)
                            failure = kPortAbort;
                    } else if (v.profile.recordDevice == kDeviceSpeakerphone) {
                        LoadVoiceProfile(v, 0, 0, v.settings.formatRow, v.settings.formatRow);
                        failure = EnterVoiceRecordMode(v, kEntryDevice | kEntryPort | kEntryVoice);
                        LoadVoiceProfile(v, kDeviceSpeakerphone, kDeviceSpeakerphone, v.settings.formatRow,
                                         v.settings.formatRow);
                    }
                }
                if (!failure) failure = EnterVoiceRecordMode(v, pending | entry);
                pending = 0;
                voiceEntered = true;
            }
            entry = kEntryStart;
        }
        registrationMs = WallMs();
        if (!watched) {
            int r = (flags & kSnoopUntilPutDown) ? WaitOnHook(v, kOneDayMs)
                                                 : ListenVoiceLine(v, entry, RecTicks(), mask);
            if (r == fax::kPortFailed) return End(r);
            if (r != kPortAbort && OwnSessions()) {
                result = r;
                return Step::kAfterCall;
            }
            return Stopped();
        }
        if (!incoming) {
            ring.caller.number = Rendered();
            if (ring.caller.number.empty()) ring.caller.number = "[x]";
            waitLine.CallerIdentified(ring.caller);
        }
        if (failure) {
            value = failure;
            return Step::kResultTable;
        }
        if (!(v.events.state & kStateOffHook) && (mask & kMaskHandsetDown)) {
            value = kEventHandsetDown;
            return Step::kResultTable;
        }
        if (incoming || s.outPause || dialRule) ProcessCaller();
        Status(kLineModeCall, 0);
        if (!record) {
            value = ListenVoiceLine(v, entry, RecTicks(), mask | ((flags & kSnoopCallingTone) ? kMaskCallingTone : 0));
            return Step::kResultTable;
        }
        if ((flags & kSnoopWarning) && (incoming || s.outPause) && !s.warning.empty()) {
            int r = PlayVoiceOrMix(v, (entry & ~kEntryStart) | kModeStartPlay | kModeStopAtEnd, s.warning, mask);
            entry = kEntryStart;
            if (r) return End(r);
        }
        uint32_t recordMask = mask;
        if (!incoming && dialRule) {
            recordMask |= kMaskPreRecord;
        } else if (flags & kSnoopCallingTone) {
            recordMask |= kMaskCallingTone;
        }
        const int32_t ticks = RecordLimit();
        if (ticks <= 0) {
            link.port.Log("!! SnoopMode: no room on the disk for a recording: the call is listened to");
            value = ListenVoiceLine(v, entry, RecTicks(), mask);
            return Step::kResultTable;
        }
        const std::string name = std::exchange(messageName, {});
        value = RecordVoice(v, entry | kRecordNoNormalise | (name.empty() ? 0 : kRecordAppend), name, ticks,
                            recordMask, &messageFile, &messageTenths);
        dialRule = false;
        return Step::kResultTable;
    }

    // The listening time of a call: RecTime, or no end of its own.
    int RecTicks() const { return s.recordTicks < 0 ? kNoLimitTicks : s.recordTicks; }

    Step ResultTable() {
        switch (value) {
            case kEventLineDropped:
            case kEventSilence:
                return Step::kEndOfCall;
            case kUserStopped:
                return Stopped();
            case 0:
                if (flags & kSnoopUntilPutDown) {
                    const int down = WaitOnHook(v, kOneDayMs);
                    if (down == kPortAbort) return Stopped();
                    if (down == fax::kPortFailed) return End(down);
                }
                return Step::kEndOfCall;
            case kEventVoiceAnswer:
            case kEventKeyCommand:
            case kEventHandsetLifted:
                if (int r = SelectFaxClass(v)) return End(r);
                if (!messageFile.empty()) {
                    link.sessionResult = 0;
                    Facts(ring.incomingCall);
                    return End(ring.incomingCall ? kSnoopIncomingRegistered : kSnoopOutgoingRegistered);
                }
                return End(kSnoopNothing);
            case kEventCallingTone: {
                v.displayMode = 2;
                if (Hidden()) {
                    if (int r = VoiceCommandOk(v, "ATH0")) return End(r);
                }
                int r = SelectFaxClass(v);
                if (!messageFile.empty() && calls.endSession) {
                    Facts(true);
                    calls.endSession(0, false, 1);
                }
                messageFile.clear();
                return End(r ? r : kSnoopCallingToneHeard);
            }
            case kEventThirdTone:
                messageFile.clear();
                SelectFaxClass(v);
                link.sessionResult = kResultThirdToneHeard;
                return End(fax::kSessionFailed);
            case kEventHandsetDown:
                return Step::kBlocking;
            default:
                return End(value);
        }
    }

    void Facts(bool incoming) {
        if (!calls.callFacts) return;
        std::string number = incoming ? ring.caller.number : Rendered();
        if (number.empty()) number = "[x]";
        calls.callFacts(messageFile, messageTenths, !incoming, number);
    }

    Step EndOfCall() {
        const bool incoming = ring.incomingCall;
        bool registered;
        if (record) {
            registered = !messageFile.empty() || CountDialDigits(ring.caller.number) > 0 || !Dialled().empty();
        } else {
            registered = (WallMs() - registrationMs > int64_t{s.minRecTime} * 1000 ||
                          CountDialDigits(ring.caller.number) > 0) &&
                         Watched(incoming);
        }
        result = registered ? (incoming ? kSnoopIncomingRegistered : kSnoopOutgoingRegistered) : kSnoopNothing;
        if (registered) {
            link.sessionResult = 0;
            fax::SessionLog(link, "SnoopMode: %s call registered", incoming ? "incoming" : "outgoing");
        }
        return Step::kCloseCall;
    }

    Step CloseCall() {
        const bool incoming = ring.incomingCall;
        if (result != kSnoopNothing) {
            Facts(incoming);
        } else {
            // Nothing to register: no number is left for a record.
            Dialled().clear();
            ring.caller.number.clear();
            waitLine.CallerIdentified(ring.caller);
            renderAtEnd = false;
        }
        if (LineClosesSessions() && !followUp) return End(result);
        if (calls.endSession) calls.endSession(result, !incoming && result != kSnoopNothing, 0);
        messageFile.clear();
        return Step::kAfterCall;
    }

    Step AfterCall() {
        if (calls.afterSession) calls.afterSession(result);
        if (!S22()) blockingT1 = blockingT2 = blockingT3 = 0;
        if (!s.autoReceive) {
            renderAtEnd = false;
            return End(kSnoopNothing);
        }
        ring.incomingCall = false;
        ring.ringCount = 0;
        ring.ringType = 0;
        ring.caller = CallerId{};
        ring.callerState = CallerState{};
        waitLine.CallerIdentified(ring.caller);  // the next call starts without a number
        reason = 0;
        if (OwnSessions() && result != kPortAbort && calls.postSessionCommand) {
            if (calls.postSessionCommand() == kPortAbort) return End(kPortAbort);
        }
        if (followUp) {
            entry = 0;
            if (!Family()) v.events.state = 0;
        } else {
            Status(fax::kLineModeIdle, 0);
            entry |= kEntryDevice;
            v.events.state = 0;
            if (int r = BackToSnooping(); r != 0) return End(r);
            voiceEntered = false;
        }
        Dialled() = std::exchange(followDigits, {});
        if (Hidden()) SnoopSilence();
        if (followUp) {
            followUp = false;
            return Step::kOutgoing;
        }
        return Step::kWaitingTurn;
    }

    // The modem set up for the next call: 0, 1 with the session result, or an error.
    int BackToSnooping() {
        if (Family()) {
            std::string command;
            if (S22()) {
                command = Hidden() ? FormatAonTimingCommand(s.aon, (flags & kSnoopS196) ? "H#CLS=8S19.6=1" : "H#CLS=8")
                                   : FormatAonTimingCommand(s.aon, "H");
            } else {
                command = FormatAonModeCommand(s.aon, "H");
            }
            if (!Hidden() || S111()) {
                v.inVoiceClass = false;
                entry = kEntryDevice | kEntryPort | kEntryVoice | kEntryFormat;
                pending = kEntryPort | kEntryFormat;
            }
            return VoiceCommandOk(v, command);
        }
        if (Hidden()) {
            entry = kEntryStart;
            pending = 0;
            return 0;
        }
        Status(fax::kLineModeUnchanged, kHangingUpStatus);
        if (int r = VoiceCommandOk(v, "ATH0")) return r;
        if (!s.initString.empty()) {
            Status(fax::kLineModeUnchanged, kInitialisingStatus);
            if (VoiceCommandOk(v, s.initString)) {
                link.sessionResult = kResultInitRefused;
                return fax::kSessionFailed;
            }
        }
        v.inVoiceClass = false;
        v.events.state = 0;
        if (flags & (kSnoopOutgoing | kSnoopUntilPutDown)) {
            if (int r = EnterVoiceRecordMode(v, kEntryPort | kEntryVoice | kEntryFormat)) return r;
            entry = kEntryDevice | kEntryStart;
        } else {
            entry = kEntryDevice | kEntryStart | kEntryFormat | kEntryVoice;
        }
        if (int r = ReenableCallReports(v, w, s)) return r;
        pending = 0;
        StopLineMonitoring(v.monitor);
        return 0;
    }

    Step Outgoing() {
        followUp = false;
        dialRule = false;
        v.events.parallelCall = true;
        digitChangeMs = WallMs();
        digitLength = Dialled().size();
        v.displayMode = 8;
        if (Hidden() && !Family() && s.dialSoftDetect) return Step::kLineStatus;
        if (!voiceEntered) {
            int failure = 0;
            bool entered = false;
            if (S22() && v.inVoiceClass) {
                failure = EnterVoiceRecordMode(v, kEntryDevice);
                entry &= ~kEntryDevice;
                entered = true;
            } else if (S111() && !v.inVoiceClass) {
                failure = EnterVoiceRecordMode(v, kEntryDevice | kEntryVoice);
                entry &= ~kEntryVoice;
                entered = true;
            } else if (!Family() && !Hidden() && (flags & kSnoopOutgoing) && !pulseLocation) {
                failure = EnterVoiceRecordMode(v, kEntryDevice);
                entry &= ~kEntryDevice;
                entered = true;
            }
            if (failure) return End(failure);
            voiceEntered = entered;
        }
        for (;;) {
            std::string line;
            const int r = ReadLineEvent(line);
            if (r == kPortAbort) return Cancel();
            if (r == fax::kPortFailed) return End(r);
            if (v.events.state & kStateOffHook) {
                if (Dialled().size() == digitLength) {
                    if (WallMs() - digitChangeMs > int64_t{s.outPause} * 1000) return Step::kRegistration;
                } else {
                    digitLength = Dialled().size();
                    digitChangeMs = WallMs();
                    if (DialRulesMatch(v) > 0) {
                        dialRule = true;
                        return Step::kRegistration;
                    }
                }
                continue;
            }
            if (blockingT1 == 0 && blockingT3 == 0) {
                if (Dialled().empty()) return Step::kPutDown;
                // Put down before the number was complete: the digits make the call's record.
                result = kSnoopOutgoingRegistered;
                link.sessionResult = 0;
                if (OwnSessions()) return Step::kCloseCall;
                Facts(false);
                return End(result);
            }
            if (blockingT1 && calls.nextMessageName) messageName = calls.nextMessageName();
            if (!OwnSessions()) pending |= kEntryDevice | kEntryVoice;
            return Step::kBlocking;
        }
    }

    Step PutDown() {
        if (LineClosesSessions()) {
            renderAtEnd = false;
            return End(kSnoopNothing);
        }
        reason = 0;
        if (voiceEntered) {
            int r = 0;
            if (S22()) {
                r = VoiceCommandOk(v, (flags & kSnoopS196) ? "ATH#CLS=8S19.6=1" : "ATH#CLS=8");
            } else {
                r = VoiceCommandOk(v, "ATH0");
                v.inVoiceClass = false;
                if (!r && !Family()) r = EnterVoiceRecordMode(v, kEntryPort | kEntryVoice | kEntryFormat);
            }
            if (r) return End(r);
            voiceEntered = false;
            entry |= kEntryDevice;
        }
        return Step::kWaitingTurn;
    }

    // The handset was put down during a call: it may be lifted again to go on, or to dial anew.
    Step Blocking() {
        if ((flags & kSnoopS196) && S22()) {
            if (int r = VoiceCommandOk(v, "ATS19.6=1")) return End(r);
        }
        if (blockingT1) {
            const int sinceMs = static_cast<int>(fax::TicksSince(link, v.events.lastHandsetTick)) * fax::kTickMs;
            if (sinceMs < blockingT1) {
                const size_t kept = Dialled().size();
                const int r = WaitOffHook(v, blockingT1 - sinceMs);
                if (r == kPortAbort) return Stopped();
                if (r == fax::kPortFailed) return End(r);
                if (r == 0) return Resume(kept);
            }
        }
        if (blockingT3) {
            const int r = WaitOffHook(v, blockingT3);
            if (r == kPortAbort) return Stopped();
            if (r == fax::kPortFailed) return End(r);
            if (r == 0) followUp = true;
        }
        return Step::kEndOfCall;
    }

    // The handset was lifted again within the hold: the call goes on, or new digits make a new call.
    Step Resume(size_t keptDigits) {
        const int32_t restTicks = std::max(RecTicks() - messageTenths * 18 / 10, 18);
        if (blockingT2 == 0) {
            value = ContinueCall(restTicks, 0);
            return Step::kResultTable;
        }
        int r = ContinueCall(static_cast<int32_t>(int64_t{blockingT2} * 18 / 1000), 0x20000);
        pending = 0;
        voiceEntered = true;
        if (r == kPortAbort) return Stopped();
        if (r == fax::kPortFailed) return End(r);
        if (Dialled().size() != keptDigits) {
            followDigits = Dialled().substr(keptDigits);
            Dialled().resize(keptDigits);
            followUp = true;
            return Step::kEndOfCall;
        }
        if (r == 0) {
            value = ContinueCall(restTicks, 0);
            return Step::kResultTable;
        }
        if (r == kEventHandsetDown) return Step::kEndOfCall;
        value = r;
        return Step::kResultTable;
    }

    int ContinueCall(int32_t ticks, int extra) {
        if (record) {
            const bool file = !messageFile.empty();
            const std::string name = file ? messageFile.substr(messageFile.find_last_of('/') + 1) : std::string();
            std::string kept = messageFile;
            int r = RecordVoice(v, pending | extra | kEntryStart | kRecordNoNormalise | (file ? kRecordAppend : 0), name,
                                ticks, mask, &messageFile, &messageTenths);
            if (messageFile.empty() && !kept.empty()) messageFile = kept;
            return r;
        }
        return ListenVoiceLine(v, pending | kModeContinue | kEntryStart, ticks, mask);
    }

    // Hidden connection without register commands: the line is listened to until a voice, a
    // complete number or the user's answer.
    Step LineStatus() {
        if (entry & kEntryDevice) {
            if (v.profile.chipFlags & kChipSilenceVss) {
                const char* command = (s.dialSoftDetect & 2) ? "AT#VTD=20,20,20#VSS=0#VSD=0#VLS=3"
                                                             : "AT#VSS=0#VSD=0#VLS=3";
                if (int r = VoiceCommandOk(v, command)) return End(r);
            }
            if ((v.profile.chipFlags & kChipSilenceS31) && VoiceCommandOk(v, "ATS31=255#VSS=0#VSD=0") == kPortAbort)
                return End(kPortAbort);
        }
        const int32_t savedLevel = v.settings.inputLevel;
        const int format = v.profile.recordFormat;
        v.settings.inputLevel = (format == 288 || format == 290) ? 2 : 4;
        if (!(v.profile.chipFlags & (kChipSilenceVss | kChipSilenceS31)) && s.silenceVolume >= 1 && s.silenceVolume <= 127)
            v.settings.inputLevel = 512 / s.silenceVolume;
        if (v.profile.chipFlags & kChipSilenceS31) v.settings.inputLevel = 8;
        entry |= kEntryStart;
        v.dialSoftDetect = s.dialSoftDetect;  // the digits dialled on the telephone are heard
        link.port.Log("Line status definitions");
        int r = ListenVoiceLine(v, entry, kNoLimitTicks,
                                kMaskDialRules | kMaskDialledDigits | kMaskVoiceLevel |
                                    ((flags & kSnoopUntilPutDown) ? kMaskOnlyHandsetLifted : 0));
        v.settings.inputLevel = savedLevel;
        SnoopSilence();
        registrationMs = WallMs();
        if ((r != kPortAbort && ring.ringCount >= ring.ringLimit) || waitLine.AnswerNowRequested()) {
            if (VoiceCommandOk(v, "ATH0") == kPortAbort) return End(kPortAbort);
            v.inVoiceClass = false;
            v.events.parallelCall = false;
            renderAtEnd = false;
            return End(kSnoopAnswerNow);
        }
        ring.incomingCall = ring.ringCount > 0;
        if (r == 0 || r == kEventVoiceLevel || r == kEventNumberComplete) {
            if (r == kEventNumberComplete) dialRule = true;
            entry = 0;
            if (!(flags & kSnoopUntilPutDown)) v.events.state |= kStateOffHook;
            return Step::kRegistration;
        }
        if (r == kPortAbort || r == kUserStopped) {
            if (v.userStop) return Cancel();
            r = 0;
        }
        value = r;
        return Step::kResultTable;
    }

    int Run() {
        const uint32_t savedAnalysis = v.analysisFlags;
        const int32_t savedSilenceVolume = v.settings.silenceVolume, savedSilenceLength = v.settings.silenceLength,
                      savedMaxSilenceVar = v.settings.maxSilenceVar;
        auto savedTake = std::move(v.takeResponseLine);
        v.takeResponseLine = [this](std::string_view line) {
            CallerIdFormat format = w.callerIdFormat;
            format.processed = ring.callerState.processed != 0;
            if (!ParseCallerIdText(line, ring.caller, format, &v.link.port)) return false;
            CallerIdentified();
            return true;
        };
        Step step = Start();
        while (step != Step::kDone) {
            switch (step) {
                case Step::kWaitingTurn: step = WaitingTurn(); break;
                case Step::kRingLoop: step = RingLoop(); break;
                case Step::kAnswerRequest: step = Answer(); break;
                case Step::kAnswer: step = Answer(); break;
                case Step::kRegistration: step = Registration(); break;
                case Step::kResultTable: step = ResultTable(); break;
                case Step::kEndOfCall: step = EndOfCall(); break;
                case Step::kCloseCall: step = CloseCall(); break;
                case Step::kAfterCall: step = AfterCall(); break;
                case Step::kOutgoing: step = Outgoing(); break;
                case Step::kPutDown: step = PutDown(); break;
                case Step::kBlocking: step = Blocking(); break;
                case Step::kLineStatus: step = LineStatus(); break;
                case Step::kDone: break;
            }
        }
        if (renderAtEnd) Dialled() = Rendered();
        if (cancelled && Family()) DisableAonRegisters(v, false);
        if (result != kSnoopAnswerNow && result != kSnoopNotWatched && result != kSnoopCallingToneHeard && v.hangUp)
            v.hangUp();
        v.settings.silenceVolume = savedSilenceVolume;
        v.settings.silenceLength = savedSilenceLength;
        v.settings.maxSilenceVar = savedMaxSilenceVar;
        v.analysisFlags = savedAnalysis;
        v.dialSoftDetect = 0;
        v.takeResponseLine = std::move(savedTake);
        return result;
    }
};

}  // namespace

std::string SnoopWatchText(uint32_t flags) {
    std::string text;
    if (flags & kSnoopIncoming) {
        text += "~InOn: ";
        text += (flags & kSnoopRecordIncoming) ? "RecOn" : "RecOff";
        text += (flags & kSnoopCallerId) ? ", AONOn; " : ", AONOff; ";
    } else {
        text += "~InOff; ";
    }
    if (flags & kSnoopOutgoing) {
        text += "~OutOn: ";
        text += (flags & kSnoopRecordOutgoing) ? "RecOn" : "RecOff";
    } else {
        text += "~OutOff; ";
    }
    return text;
}

int32_t SnoopRecordLimit(const SnoopSettings& s, int64_t freeBytes, int32_t bytesPerSecond) {
    int64_t ticks = s.recordTicks;
    // No limit of its own is no licence to fill the disk: the line's longest recording holds.
    if (ticks < 0 || ticks >= 0x7FFF0000) ticks = s.maxRecordTicks;
    if (freeBytes >= 0 && bytesPerSecond > 0) {
        const int64_t room = std::max<int64_t>(freeBytes - s.reserveBytes, 0);
        ticks = std::min(ticks, room / bytesPerSecond * 18);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(ticks, 0, INT32_MAX));
}

int64_t FolderFreeBytes(const std::string& folder) {
    struct statvfs st {};
    if (folder.empty() || statvfs(folder.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

int ReenableCallReports(VoiceLine& v, const WaitSettings& w, const SnoopSettings& s) {
    if (!(s.flags & kSnoopOwnSessions) || (s.flags & kSnoopHidden)) return 0;
    if (w.directAcceptRingMode && !w.distinctiveRingCommand.empty()) {
        if (fax::CommandOk(v.link, w.distinctiveRingCommand, 90) == kPortAbort) return kPortAbort;
    }
    if (w.pCid) {
        const std::string command = CallerIdCommand(v, w, s);
        if (!command.empty() && fax::CommandOk(v.link, command, 90) == kPortAbort) return kPortAbort;
    }
    return 0;
}

int RunSnoopMode(VoiceLine& v, const WaitSettings& w, RingState& ring, WaitLine& waitLine, const SnoopSettings& s,
                 const SnoopCalls& calls, int reason) {
    Snooper snooper{v, w, ring, waitLine, s, calls, v.link, s.flags, reason};
    return snooper.Run();
}

int SnoopEntry(VoiceLine& v, const WaitSettings& w, RingState& ring, WaitLine& waitLine, const SnoopSettings& s,
               const SnoopCalls& calls) {
    ring.ringCount = 0;
    int reason = 0;
    const uint32_t chip = v.profile.chipFlags;
    if (chip & (kChipAonRegisters24 | kChipAonRegisters23)) {
        // The caller-ID registers: on, and the flag register says whether a handset is up.
        std::string command = (chip & kChipAonRegisters24)
                                  ? FormatAonTimingCommand(s.aon, (s.flags & kSnoopS196) ? "#CID=1S52.0=1S19.6=1"
                                                                                         : "#CID=1S52.0=1")
                                  : FormatAonModeCommand(s.aon, "#CID=0S111.0=1S111.3=1");
        if (int r = VoiceCommandOk(v, command)) return r;
        if (v.link.port.Sleep(4 * fax::kTickMs)) return kPortAbort;
        const char* query = (chip & kChipAonRegisters24) ? "ATS22.7?" : "ATS111.7?";
        v.link.lastCommand = query;
        if (int r = v.link.port.SendCommand(query)) return r;
        std::string line;
        if (int r = v.link.port.ReadResponse(72, line)) return r;
        if (line.empty() || line[0] < '0' || line[0] > '9') {
            ParseLineEvent(v, line);
            if (int r = v.link.port.ReadResponse(54, line)) return r;
        }
        const bool set = std::atoi(line.c_str()) != 0;
        std::string final;
        if (int r = v.link.port.ReadResponse(54, final); fax::PortStopped(r)) return r;
        reason = set ? kSnoopHandsetUp : 0;
    }
    return RunSnoopMode(v, w, ring, waitLine, s, calls, reason);
}

}  // namespace voice
