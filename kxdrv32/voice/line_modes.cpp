#include "kxdrv32/voice/line_modes.h"

#include <algorithm>
#include <mutex>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/voice/call_placement.h"
#include "kxdrv32/voice/memory_modem.h"
#include "kxdrv32/voice/modem_call_line.h"
#include "kxdrv32/voice/speakerphone.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/voice/voice_events.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_messages.h"
#include "kxdrv32/voice/voice_profile.h"
#include "kxdrv32/voice/voice_stream.h"

namespace voice {
namespace {

constexpr char kTextManualReceive[] = "Ручной прием";
constexpr char kTextManualSend[] = "Ручная передача";
constexpr char kTextRecording[] = "Запись разговора";
constexpr char kTextDialling[] = "Набор номера";
constexpr char kTextOnline[] = "Модем на линии";

constexpr int32_t kResultStopped = 8;
constexpr int32_t kResultBusy = 16;
constexpr int32_t kResultDialled = 5;

void Status(LineModes& m, std::string_view text) {
    if (m.ctx) SetStatusText(m.ctx, text);
    if (m.link.showStatus) m.link.showStatus(text);
}

void Log(LineModes& m, std::string_view text) { m.link.port.Log(text); }

int32_t NextMode(const LineModes& m) { return m.ctx ? m.ctx->nextCommand.load() : 0; }
void SetNextMode(LineModes& m, int32_t code) {
    if (m.ctx) m.ctx->nextCommand = code;
}
bool FollowUpAsked(const LineModes& m) {
    const int32_t next = NextMode(m);
    return next != 0 && next != kNextNone;
}

bool HasVoiceFunctions(const LineModes& m) {
    return m.voice && m.voice->settings.chipCode != 0 && (m.voice->profile.chipFlags & 0x80000000u) == 0;
}

void EndWith(LineModes& m, int32_t result, int32_t kind) {
    if (m.endSession) m.endSession(result, kind);
}

// The voice class and its mode for a manual voice operation: 0, 1 with the session result, or a
// port code.
int EnterVoiceFor(LineModes& m, bool record) {
    VoiceLine& v = *m.voice;
    if (!v.inVoiceClass) {
        LoadVoiceProfile(v, kDeviceLine, kDeviceLine, v.settings.formatRow, v.settings.formatRow);
        m.switchedClass = true;
    }
    const int flags = kModeEnterVoice | kModeSelectDevice | (record ? kModeRecordFormat : kModePlayFormat);
    return record ? EnterVoiceRecordMode(v, flags) : EnterVoicePlayMode(v, flags);
}

// The class the fax modes need after a voice session.
int PrepareFaxMode(LineModes& m) {
    if (m.switchedClass && m.afterVoiceReInit) {
        if (int r = SwitchToDataMode(m); r != 0) return r;
    }
    m.switchedClass = false;
    if (m.voice) m.voice->inVoiceClass = false;
    return m.initialize ? m.initialize(0) : 0;
}

int ManualReceive(LineModes& m, bool endSession) {
    Log(m, "$ Manual Receive $");
    Status(m, kTextManualReceive);
    if (int r = PrepareFaxMode(m); r < 0) return r;
    SetNextMode(m, 0);
    m.shownMode = 1;
    const int r = m.receiveFax ? m.receiveFax() : 1;
    if (endSession) EndWith(m, r, kSessionIncoming);
    return r;
}

int ManualVoiceSend(LineModes& m) {
    Log(m, "$ Manual Send $");
    Status(m, kTextManualSend);
    SetNextMode(m, 0);
    const int repeats = std::max(1, m.repeatCount);
    m.repeatCount = 0;
    if (!HasVoiceFunctions(m) || !m.playFile) {
        m.link.sessionResult = kResultNoVoiceFunctions;
        return 1;
    }
    if (int r = EnterVoiceFor(m, false); r != 0) return r;
    m.shownMode = 4;
    int r = 0;
    for (int i = 0; i < repeats && r == 0; ++i) r = m.playFile(m.jobFile);
    // The user's stop and a busy line after the message are how such a send ends.
    if (r == kUserStopped || r == kEventLineDropped) {
        m.link.sessionResult = 0;
        r = 0;
    }
    return r;
}

int ManualFaxSend(LineModes& m, bool endSession) {
    Log(m, "$ Manual Send $");
    Status(m, kTextManualSend);
    if (int r = PrepareFaxMode(m); r < 0) return r;
    SetNextMode(m, 0);
    m.shownMode = 2;
    const int r = m.sendFax ? m.sendFax(m.jobFile) : 1;
    if (endSession) EndWith(m, r, kSessionOutgoing);
    return r;
}

int RecordConversation(LineModes& m) {
    Log(m, "$ Recording $");
    Status(m, kTextRecording);
    SetNextMode(m, 0);
    if (!HasVoiceFunctions(m) || !m.recordConversation) {
        m.link.sessionResult = kResultNoVoiceFunctions;
        return 1;
    }
    if (int r = EnterVoiceFor(m, true); r != 0) return r;
    m.shownMode = 8;
    int r = m.recordConversation(m.messageTicks);
    if (r == kUserStopped || r == kResultBusy || r == kEventLineDropped || r == 0) {
        const bool kept = m.recordedFile && m.recordedFile();
        m.link.sessionResult = kept ? 0 : kResultNothingRecorded;
        r = kept ? 0 : 1;
    }
    return r;
}

// The speakerphone bound to a call's line: the line's volumes, keys and follow-up requests.
// `closeCall` ends the call's session before a follow-up mode takes the line over; `followedUp`
// tells that one did.
SpeakerphoneLine BindSpeakerphone(LineModes& m, std::function<void()> closeCall, bool& followedUp) {
    SpeakerphoneLine s;
    if (m.volumes) {
        m.volumes(s.speakerVolume, s.microphoneVolume);
        s.volumes = m.volumes;
    }
    s.waitAnswer = m.waitAnswer;
    s.takeRequest = [&m] { return FollowUpAsked(m) ? NextMode(m) : 0; };
    if (m.recordConversation) {
        s.record = [&m](int) {
            SetNextMode(m, 0);
            return m.recordConversation(m.messageTicks);
        };
    }
    s.manualMode = [&m, &followedUp, closeCall = std::move(closeCall)](int32_t) {
        followedUp = true;
        if (NextMode(m) != kNextRecording) closeCall();
        return RunManualMode(m, 0, true);
    };
    s.takeDtmf = m.takePendingDtmf;
    return s;
}

// The speakerphone of a dialled or on-line call.
int TalkOnSpeakerphone(LineModes& m, int flags, std::function<void()> closeCall, bool& followedUp) {
    SpeakerphoneLine s = BindSpeakerphone(m, std::move(closeCall), followedUp);
    m.shownMode = 6;
    Status(m, kTextOnline);
    VoiceLine& v = *m.voice;
    LoadVoiceProfile(v, kDeviceLine, kDeviceLine, v.settings.formatRow, v.settings.formatRow);
    m.switchedClass = true;
    const int r = RunSpeakerphone(v, flags, kSpeakerphoneTicks, s);
    if (r == fax::kPortAbort) {
        m.link.sessionResult = kResultStopped;
        return 1;
    }
    if (r == kEventHandsetLifted) {
        // The handset took the call over from the speakerphone.
        m.link.sessionResult = kEventHandsetLifted;
        return 1;
    }
    return r;
}

}  // namespace

int LinkCommandOk(fax::FaxLink& link, std::string_view command, int ticks, std::vector<std::string>* info) {
    if (int rc = link.port.SendCommand(command); rc != 0) return rc;
    link.lastCommand = std::string(command);
    const uint32_t start = link.port.Ticks();
    std::string line;
    for (;;) {
        const int left = ticks - static_cast<int>(link.port.Ticks() - start);
        if (left <= 0) return fax::kPortTimeout;
        if (int rc = link.port.ReadResponse(left, line); rc != 0) return rc;
        if (line == command) continue;  // the echo
        if (line == "OK" || line == "VCON") return 0;
        if (line == "ERROR" || line == "NO CARRIER" || line == "BUSY") return fax::kPortErrorAnswer;
        if (info) info->push_back(line);
    }
}

int SwitchToDataMode(LineModes& m) {
    if (m.dataModeCommands.empty()) return 0;
    if (int r = LinkCommandOk(m.link, "AT+FCLASS=0"); r != 0) return r;
    for (size_t i = 0; i < m.dataModeCommands.size() && i < 2; ++i) {
        if (m.dataModeCommands[i].empty()) continue;
        if (int r = LinkCommandOk(m.link, m.dataModeCommands[i]); r != 0) return r;
    }
    if (!m.initString.empty() && LinkCommandOk(m.link, m.initString) != 0) {
        m.link.sessionResult = kResultDataModeInit;
        return 1;
    }
    return 0;
}

int RunManualMode(LineModes& m, int previous, bool endSession) {
    int result = previous;
    while (FollowUpAsked(m) && result <= 1) {
        const int32_t next = NextMode(m);
        if (next == kNextManualReceive) return ManualReceive(m, endSession);
        if (next == kNextManualSend) {
            if (m.takeSendJob) m.takeSendJob(m);
            if (m.jobFile.empty()) break;
            if (!m.jobIsVoice) return ManualFaxSend(m, endSession);
            result = ManualVoiceSend(m);
        } else if (next == kNextRecording) {
            result = RecordConversation(m);
        } else {
            break;
        }
        // A request that came while this one ran continues after this session's end.
        if (!FollowUpAsked(m)) break;
        if (NextMode(m) == kNextRecording && next == kNextRecording) {
            EndWith(m, result, kSessionIncomingSeen);
            SetNextMode(m, 0);
            break;
        }
        EndWith(m, result, kSessionIncomingSeen);
    }
    return result;
}

int HoldOnLine(LineModes& m, int ticks, bool detectBusy) {
    const uint32_t start = m.link.port.Ticks();
    const int busyTicks = std::max(0, m.waitAnswer - 5) * 1000 / fax::kTickMs;
    std::string line;
    for (;;) {
        const int elapsed = static_cast<int>(m.link.port.Ticks() - start);
        if (elapsed >= ticks) return 0;
        if (FollowUpAsked(m)) return 1;
        // Stop while a handset talks is a soft stop: the held call ends all the same.
        if (m.ctx && m.ctx->softStop != 0) return fax::kPortAbort;
        if (m.takePendingDtmf) {
            const std::string keys = m.takePendingDtmf();
            if (!keys.empty()) {
                DialState state;
                if (int rc = SendDtmfDigits(m.link, state, keys); fax::PortStopped(rc)) return rc;
            }
        }
        if (int rc = m.link.port.Sleep(2 * fax::kTickMs); rc == fax::kPortAbort) return rc;
        // The modem's input: a busy line early in the call ends it; the rest is not for the hold.
        const int rc = m.link.port.ReadResponse(0, line);
        if (fax::PortStopped(rc)) return rc;
        if (rc == 0 && detectBusy && elapsed < busyTicks && line == "BUSY") return kResultBusy;
    }
}

void RunGoOnlineMode(LineModes& m) {
    const bool voice = HasVoiceFunctions(m);
    const bool speakerphone = voice && m.speakerphone;
    int result =
        m.initialize ? m.initialize(voice && (speakerphone || (m.voice->settings.answerMode & 0x1)) ? kCallVoice : 0) : 0;
    if (result >= 0 && speakerphone) {
        // The user talks through the PC: the speakerphone takes the line and is the hold.
        bool followedUp = false;
        result = TalkOnSpeakerphone(m, kSpeakerTakeLine | kSpeakerEnterVoice | kSpeakerKeepVoice,
                                    [&m] { EndWith(m, 0, kSessionIncomingSeen); }, followedUp);
        if (m.hangUp) m.hangUp();
        Status(m, "");
        if (!followedUp) EndWith(m, result, kSessionIncomingSeen);
        return;
    }
    if (result >= 0) {
        Status(m, kTextOnline);
        if (voice && (m.voice->settings.answerMode & 0x1)) {
            LoadVoiceProfile(*m.voice, kDeviceLine, kDeviceLine, m.voice->settings.formatRow,
                             m.voice->settings.formatRow);
            result = EnterVoicePlayMode(*m.voice, kModeEnterVoice | kModeSelectDevice | kModePlayFormat);
            m.switchedClass = true;
        } else if (LinkCommandOk(m.link, "ATH1") != 0) {
            m.link.sessionResult = kResultOnlineRefused;
            result = 1;
        }
    }
    m.shownMode = 6;
    while (result == 0) {
        const int held = HoldOnLine(m, kOnlineHoldTicks, false);
        if (held == 0) {
            Status(m, "");
            m.link.port.Sleep(kAfterHoldTicks * fax::kTickMs);
            result = 0;
            break;
        }
        if (held != 1) {
            result = held == fax::kPortAbort ? 1 : held;
            if (held == fax::kPortAbort) m.link.sessionResult = kResultStopped;
            break;
        }
        // A follow-up request: the call's session ends first unless the conversation is recorded;
        // the follow-up ends the call.
        if (NextMode(m) != kNextRecording) EndWith(m, result, kSessionIncomingSeen);
        result = RunManualMode(m, result, false);
        break;
    }
    if (m.hangUp) m.hangUp();
    Status(m, "");
    EndWith(m, result, kSessionIncomingSeen);
}

void RunDialMode(LineModes& m, std::string_view number) {
    Status(m, kTextDialling);
    int result = m.initialize ? m.initialize(0) : 0;
    bool ended = false;
    if (result >= 0) {
        DialSettings settings;
        settings.waitAnswer = m.waitAnswer;
        DialState state;
        std::string command;
        result = BuildDialString(m.link, settings, state, number, command);
        if (result == 0) {
            // ';' keeps the modem in command mode once the number is dialled: the handset talks.
            if (m.dialSuffix) command += ';';
            result = DialCommand(m.link, settings, state, command);
        }
        if (result == 0) {
            result = WaitDialResult(m.link, state, m.waitAnswer * 18 + 900, "OK");
            if (result == 1 && m.link.sessionResult == 15) result = 0;
        }
    }
    if (result == 0 && m.speakerphone && HasVoiceFunctions(m)) {
        // The dialled call is talked on the speakerphone; the modem is still in command mode.
        m.link.sessionResult = 0;
        const int flags = kSpeakerEnterVoice | kSpeakerReportHandset |
                          (NextMode(m) == kNextRecording ? kSpeakerRecordFromStart : 0);
        result = TalkOnSpeakerphone(m, flags, [&m] { EndWith(m, kResultDialled, kSessionDialling); }, ended);
    } else if (result == 0) {
        m.link.sessionResult = 0;
        Status(m, kTextOnline);
        m.shownMode = 6;
        if (NextMode(m) == kNextRecording) {
            result = RecordConversation(m);
            EndWith(m, result, kSessionIncomingSeen);
            ended = true;
        } else {
            const int held = HoldOnLine(m, kOnlineHoldTicks, true);
            if (held == kResultBusy) {
                m.link.sessionResult = kResultBusy;
                result = 1;
            } else if (held == fax::kPortAbort) {
                m.link.sessionResult = kResultStopped;
                result = 1;
            } else if (held == 1) {
                if (NextMode(m) != kNextRecording) EndWith(m, kResultDialled, kSessionDialling);
                result = RunManualMode(m, 0, true);
                ended = true;
            } else {
                Status(m, "");
                m.link.port.Sleep(kAfterHoldTicks * fax::kTickMs);
            }
        }
    }
    if (m.hangUp) m.hangUp();
    Status(m, "");
    if (!ended) EndWith(m, result, kSessionDialling);
}

int RunListenLineMode(LineModes& m) {
    if (!HasVoiceFunctions(m)) {
        m.link.sessionResult = kResultNoVoiceFunctions;
        return 1;
    }
    VoiceLine& v = *m.voice;
    LoadVoiceProfile(v, kDeviceLine, kDeviceLine, v.settings.formatRow, v.settings.formatRow);
    int r = ListenVoiceLine(v, kModePortSpeed | kModeEnterVoice | kModeRecordFormat | kModeStartRecord,
                            m.messageTicks, 0);
    if (r == kEventListenTimeout) r = 0;
    const int back = SelectFaxClass(v);
    if (r == 0 && back < 0 && back != kEventFaxClassChange) r = back;
    const bool stopped = m.ctx && m.ctx->requestWord.load() > 0;
    if (!stopped && m.hangUp) m.hangUp();
    Status(m, "");
    return r;
}

namespace {

// The line's sound into a new received message, the file and its length noted for the session's
// record.
constexpr int kRecordFromLine = kModeSelectDevice | kModePortSpeed | kModeRecordFormat | kModeStartRecord;

int RecordFromLine(LineContext* ctx, VoiceLine& v, int ticks) {
    std::string file;
    int32_t tenths = 0;
    const int r = RecordVoice(v, kRecordFromLine, std::string(), ticks, 0, &file, &tenths);
    if (!file.empty()) {
        ctx->session.receivedFile = file;
        ctx->session.pagesReceived = tenths;  // tenths of a second, for a voice message
    }
    return r;
}

// A mode on an engine line: the line's port, modem and voice functions, and its session end.
template <typename Run>
int OnEngineLine(LineContext* ctx, Run&& run) {
    LineFaxPort port(ctx);
    fax::FaxLink link(port, ctx->faxSession);
    link.logFlags = static_cast<uint32_t>(ctx->settings.fullProtocol);
    ModemCallLine line(link);
    LineModes m(link);
    m.ctx = ctx;
    m.voice = line.Voice();
    m.waitAnswer = ctx->settings.waitAnswer > 0 ? ctx->settings.waitAnswer : 30;
    m.initString = ctx->settings.initString;
    m.dialSuffix = true;  // the handset talks: the modem stays in command mode after dialling
    m.afterVoiceReInit = ctx->settings.afterVoiceReInit != 0;
    m.messageTicks = ctx->settings.recTime[0] > 0 ? ctx->settings.recTime[0] : 1092;
    // Call type 0 is the line's own fax class.
    m.initialize = [ctx](int callType) {
        const int faxClass = callType ? callType : ctx->applied.faxClass;
        return gLineJobs.modemInitialize ? gLineJobs.modemInitialize(ctx, faxClass, ctx->chipCodeApplied) : 0;
    };
    m.hangUp = [ctx] { return gLineJobs.modemHangUp ? gLineJobs.modemHangUp(ctx) : 0; };
    m.endSession = [ctx, &link](int32_t result, int32_t kind) {
        if (link.sessionResult) ctx->resultDetail = link.sessionResult;
        EndSession(ctx, result, kind, 0);
    };
    if (gLineJobs.receiveFax) m.receiveFax = [ctx] { return gLineJobs.receiveFax(ctx, 0); };
    if (gLineJobs.sendFax)
        m.sendFax = [ctx](const std::string& file) { return gLineJobs.sendFax(ctx, 1, 0, 0, {}, file); };
    if (gLineJobs.playIntoLine)
        m.playFile = [ctx](const std::string& file) { return gLineJobs.playIntoLine(ctx, file); };
    if (gLineJobs.recordVoice)
        m.recordConversation = [ctx](int32_t) { return gLineJobs.recordVoice(ctx, kRecordConversation); };
    m.takePendingDtmf = [&line] { return line.TakePendingDtmf(); };
    m.speakerphone = ctx->settings.lineDirectOut == kDeviceSpeakerphone;
    m.volumes = [ctx](int32_t& speaker, int32_t& microphone) {
        std::lock_guard lock(ctx->settingsLock);
        speaker = ctx->settings.spVolumeH;
        microphone = ctx->settings.spVolumeM;
    };
    // A send asked during the call: the job the line window left for it.
    m.takeSendJob = [ctx](LineModes& modes) {
        modes.jobFile = ctx->job.file;
        modes.jobIsVoice = MessageFileKind(ctx->job.file) == 1;
        modes.repeatCount = std::max(ctx->job.voiceValue, 0);
    };
    return run(m);
}

}  // namespace

int RunEngineSpeakerphone(LineContext* ctx, VoiceLine& v, int flags, int ticks,
                          std::function<std::string()> takeDtmf, bool& followedUp) {
    return OnEngineLine(ctx, [&](LineModes& m) {
        m.takePendingDtmf = std::move(takeDtmf);
        // The conversation so far is a call of its own in the log book.
        SpeakerphoneLine s =
            BindSpeakerphone(m, [ctx] { EndSession(ctx, 0, kSessionIncoming, 1); }, followedUp);
        return RunSpeakerphone(v, flags, ticks, s);
    });
}

void InstallLineModeCalls() {
    InstallMemoryModemCalls();
    gLineJobs.runDialMode = [](LineContext* ctx, std::string_view number) {
        return OnEngineLine(ctx, [number](LineModes& m) {
            RunDialMode(m, number);
            return 0;
        });
    };
    gLineJobs.runGoOnlineMode = [](LineContext* ctx) {
        return OnEngineLine(ctx, [](LineModes& m) {
            RunGoOnlineMode(m);
            return 0;
        });
    };
    // The line's own default devices; a chosen device (a recording during a call) is not taken.
    gLineJobs.recordVoice = [](LineContext* ctx, int voiceValue) {
        return OnEngineLine(ctx, [ctx, voiceValue](LineModes& m) {
            // This job takes an idle line and hangs up after it; a conversation in progress
            // is not recorded by it.
            if (!m.voice || voiceValue == kRecordConversation) {
                m.link.sessionResult = kResultNoVoiceFunctions;
                return 1;
            }
            int r = EnterVoiceFor(m, true);
            if (r == 0) r = RecordFromLine(ctx, *m.voice, m.messageTicks);
            // The line goes back on hook, unless a queued command takes it over (the job hangs up then).
            if (!ctx->nextCommand) m.hangUp();
            return r;
        });
    };
    gLineJobs.runListenLineMode = [](LineContext* ctx) {
        return OnEngineLine(ctx, [](LineModes& m) { return RunListenLineMode(m); });
    };
    // A voice file played by hand (a send without a number, the message manager's play, a send
    // asked during a call), through the device the line's play setting names.
    gLineJobs.playIntoLine = [](LineContext* ctx, std::string_view file) {
        return OnEngineLine(ctx, [ctx, path = std::string(file)](LineModes& m) {
            if (!HasVoiceFunctions(m)) {
                m.link.sessionResult = kResultNoVoiceFunctions;
                return 1;
            }
            VoiceLine& v = *m.voice;
            LoadVoiceProfile(v, ctx->voicePlayDirectInUse, kDeviceLine, v.settings.formatRow, v.settings.formatRow);
            // The voice class first: a send without a number comes from the fax class.
            constexpr int kManualPlay =
                kModeEnterVoice | kModeSelectDevice | kModeStopAtEnd | kModeStartPlay | kModePlayFormat | kModePortSpeed;
            return PlayVoiceOrMix(v, kManualPlay, path, 0);
        });
    };
}

}  // namespace voice
