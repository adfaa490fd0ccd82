#include "kxdrv32/voice/modem_call_line.h"

#include <cstring>
#include <mutex>
#include <utility>

#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/run_loop.h"
#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/modem/modem_detect.h"
#include "kxdrv32/core/modem/modem_init.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/message_names.h"
#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/call_settings.h"
#include "kxdrv32/voice/caller_speaking.h"
#include "kxdrv32/voice/data_handoff.h"
#include "kxdrv32/voice/line_modes.h"
#include "kxdrv32/voice/script_engine.h"
#include "kxdrv32/voice/script_run.h"
#include "kxdrv32/voice/script_speech.h"
#include "kxdrv32/voice/snoop_mode.h"
#include "kxdrv32/voice/voice_messages.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"

namespace voice {
namespace {

// A greeting or phrase named without a folder lies in the Service folder of the data folder.
std::string AnswerFilePath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return name;
    return DataFilePath(platform::kServiceFolderName, name);
}


template <size_t N>
void CopyRecordText(char (&field)[N], std::string_view utf8) {
    SetRecordText(field, platform::Utf8ToCp1251(utf8));
}

LineContext* EngineLineOf(fax::FaxPort& port) {
    auto* linePort = dynamic_cast<LineFaxPort*>(&port);
    return linePort ? linePort->Line() : nullptr;
}

}  // namespace

ModemCallLine::ModemCallLine(fax::FaxLink& link) : link_(link), ctx_(EngineLineOf(link.port)) {
    if (!ctx_) return;
    LineContext* ctx = ctx_;
    {
        std::scoped_lock lock(ctx->settingsLock, gEngine.settingsLock);
        dialSettings = LoadDialSettings(ctx->settings);
        waitSettings = LoadWaitSettings(ctx->settings, gEngine.settings);
        aonSettings = LoadAonSettings(ctx->settings);
        machineSettings = LoadAnswerMachineSettings(ctx->settings, gEngine.settings);
    }
    waitSettings.caller.redefineFile = DataFilePath("", "redefine.ini");
    if (SearchAbonentFn* search = gLibraries.searchAbonent) {
        waitSettings.caller.search = [search](const std::string& number, std::string& book, TAbonRecord& record,
                                              int32_t filter) {
            char path[256] = {};
            const int32_t found = search(platform::Utf8ToCp1251(number).c_str(), path, &record, filter);
            book = platform::Cp1251ToUtf8(std::string_view(path, strnlen(path, sizeof path)));
            return found;
        };
    }
    waitSettings.caller.showPanel = ctx->settings.showAonPanel != 0;
    if (waitSettings.caller.search) {
        waitSettings.caller.startLookup = [this](const std::string& number) { StartLookup(number); };
    }
    waitSettings.caller.speakAon = ctx->settings.speakAon != 0;
    waitSettings.caller.speakOnlyAllowed = ctx->settings.speakOnlyAllowed != 0;
    waitSettings.caller.startSpeaking = [this] { StartSpeaking(); };
    FindAnswerFiles();
    voice_ = std::make_unique<VoiceLine>(link, *this, ctx);
    {
        std::lock_guard lock(ctx->settingsLock);
        voice_->settings = LoadVoiceSettings(ctx->settings, ctx->chipCodeInUse);
    }
    voice_->dialSoftDetect = voice_->settings.dialSoftDetect;
    voice_->settings.dialRulesFile = DataFilePath(platform::kServiceFolderName, "DialRules.ini");
    voice_->setPortSpeed = [ctx](int32_t speed, bool software, bool hardware) {
        return ModemSetPortSpeed(ctx, speed, software ? 1 : 0, hardware ? 1 : 0);
    };
    voice_->probeFaxClass = [ctx](int probe) {
        switch (probe) {
            case 1: return ProbeClass1(ctx);
            case 2: return ProbeClass2(ctx);
            case 20: return ProbeClass20(ctx);
            case 21: return ProbeClass21(ctx);
            default: return 0;
        }
    };
    voice_->hangUp = [ctx] { return ModemHangUp(ctx); };
    voiceAon_ = std::make_unique<VoiceAonLine>(*voice_);
    voiceAon_->callerIdentified = [this](const std::string& number) {
        ringState.caller.number = number;
        CallerIdentified(ringState.caller);
        // The exchange's number is processed once the call is off hook.
        if (ProcessCallerId(link_, waitSettings.caller, ringState.caller, ringState.callerState, ringState.answer,
                            kCallerFromAon))
            CallerProcessed(ringState.caller, ringState.callerState);
    };
    aonLine = voiceAon_.get();
    voiceJob.play = [](VoiceLine& v, const std::string& file, int flags, uint32_t mask) {
        return PlayVoiceFile(v, flags, file, mask);
    };
    voiceJob.record = [](VoiceLine& v, int flags, int ticks, uint32_t mask) {
        return RecordVoice(v, flags, std::string(), ticks, mask);
    };
    // The session's texts reach the line's status and the record's number text.
    link.showStatus = [ctx](std::string_view text) { SetStatusText(ctx, text); };
    link.showNumberText = [ctx](std::string_view text) {
        if (LineRecord* record = ctx->statusRecord) CopyRecordText(record->phoneNumber, text);
    };
}

ModemCallLine::~ModemCallLine() = default;

void ModemCallLine::StartSpeaking() {
    if (!ctx_ || (speak_.joinable() && !speakDone_.load())) return;  // one speaking thread per line
    speak_ = std::jthread();
    speakDone_ = false;
    LineContext* ctx = ctx_;
    const CallerSpeechSettings settings = LoadCallerSpeechSettings(ctx);
    fax::SessionLog(link_, "Speaking the caller %s", ringState.caller.number.c_str());
    speak_ = std::jthread([ctx, settings, busy = &lookupBusy_, done = &speakDone_](std::stop_token stop) {
        SpeakCallerNumber(stop, ctx, settings, busy, PlayOnSoundCard);
        *done = true;
    });
}

void ModemCallLine::StartLookup(const std::string& number) {
    lookup_ = std::jthread();  // an older caller's lookup stops first
    LineContext* ctx = ctx_;
    auto search = waitSettings.caller.search;
    const bool showPanel = waitSettings.caller.showPanel;
    lookupBusy_ = true;
    lookup_ = std::jthread([ctx, search, number, showPanel, busy = &lookupBusy_](std::stop_token stop) {
        struct Done {
            std::atomic<bool>* busy;
            ~Done() { *busy = false; }
        } done{busy};
        std::string book;
        TAbonRecord record{};
        const int32_t found = search(number, book, record, kFilterNone);
        if (stop.stop_requested() || !ctx) return;
        std::string name, company;
        {
            std::lock_guard lock(ctx->textsLock);
            if (found >= 0) {
                ctx->callerId.abonRecord = record;
                name = AbonentFullName(record);
                company = AbonentCompany(record);
                if (!name.empty()) ctx->session.addressee = name;
                if (!company.empty()) ctx->session.company = company;
            } else {
                // Not in the books: the record carries the name the exchange gave.
                ctx->callerId.abonRecord = TAbonRecord{};
                std::string given = platform::Utf8ToCp1251(ctx->callerId.name).substr(0, 63);
                ctx->callerId.abonRecord.LastName[0] = static_cast<uint8_t>(given.size());
                std::memcpy(ctx->callerId.abonRecord.LastName + 1, given.data(), given.size());
            }
        }
        if (LineRecord* r = ctx->statusRecord) {
            if (!name.empty()) CopyRecordText(r->addressee, name);
            if (!company.empty()) CopyRecordText(r->company, company);
        }
        if (showPanel) ctx->callerIdWindowRequest = 2;  // window mode 1
    });
}

int ModemCallLine::PlaceCall(std::string_view dialString) {
    dialState = DialState{};
    const bool voiceCall = callType == kCallVoice;
    if (ctx_) {
        if (!voiceCall) voiceJob.message = ctx_->sessionLog.sentDocument;
        voiceJob.speech = SpeechOn(ctx_);
        std::lock_guard lock(ctx_->settingsLock);
        voiceJob.speechVersion = ctx_->settings.ttsVersion;
        voiceJob.speechVoice = ctx_->settings.ttsName;
    }
    const bool follow = (dialSettings.sendMode & kSendFollowProgress) == kSendFollowProgress;
    if (voice_ && (voiceCall || follow) && !PrepareDialString(dialString).empty()) {
        // The call is dialled from voice mode on the line's voice chip and followed by its events.
        VoiceLine& v = *voice_;
        const int playDevice = ctx_->settings.lineDirectOut ? ctx_->settings.lineDirectOut : kDeviceLineA;
        LoadVoiceProfile(v, playDevice, kDeviceLine, v.settings.formatRow, v.settings.formatRow);
        // A fax call is followed only where the line hears the called party (its modem's events or
        // its sound); otherwise it would always end unanswered, and the fax is dialled plainly.
        // The voice-message job chose the line's analysis already.
        const uint32_t analysis =
            voiceCall ? v.analysisFlags : AnalysisOfAnswerMode(static_cast<int32_t>(v.settings.answerMode), true);
        if (v.profile.hasVoice && !(v.profile.chipFlags & kChipNoVoice) && (voiceCall || analysis)) {
            dialState.sendMode = dialSettings.sendMode;
            LogDialling(link_, dialState, dialSettings.sendMode);
            const SessionState& w = ctx_->session;
            const uint32_t introductionBit = voiceCall ? kSendVoiceIntroduction : kSendFaxIntroduction;
            const std::string& introduction = voiceCall ? w.introWavRepl : w.introFaxRepl;
            voiceJob.introduction = (dialState.sendMode & introductionBit) ? AnswerFilePath(introduction) : std::string();
            voiceJob.eventFlags = 0;
            voiceJob.answerTicks = ctx_->settings.sendRecTime;  // the message length, in ticks
            v.analysisFlags = analysis;
            if (!voiceCall) v.settings.faxClass = callType;  // the class the fax session runs in
            const int r = PlaceVoiceFollowedCall(v, *this, dialSettings, dialState, dialString, callType, voiceJob);
            // The fax that follows is not listened to on the sound card.
            if (!voiceCall) StopLineMonitoring(v.monitor);
            return r;
        }
    }
    return voice::PlaceCall(link_, *this, dialSettings, dialState, dialString, callType, &voiceJob);
}

static_assert(kLineAnswerKey == kRequestAnswerNow && kLineMissedCall == kRequestMissedCall &&
              kLineClosing == kRequestLineClosing);

int ModemCallLine::InterruptedState() { return ctx_ ? ctx_->requestWord.load() : 0; }

void ModemCallLine::ClearInterruptedState() {
    if (!ctx_) return;
    // Only the state the wait took: a stop raised meanwhile stays for the line thread.
    for (int32_t state : {kLineAnswerKey, kLineMissedCall}) {
        int32_t expected = state;
        ctx_->requestWord.compare_exchange_strong(expected, kRequestNone);
    }
}

bool ModemCallLine::FollowUpModeSet() {
    const int32_t next = ctx_ ? ctx_->nextCommand.load() : 0;
    return next != 0 && next != kNextNone;
}

int ModemCallLine::CommandWhileStopping(std::string_view command, int ticks) {
    if (!ctx_) return 0;
    // The stop stays raised; this command alone goes through.
    ctx_->noAbort = 1;
    int r = link_.port.SendCommand(command);
    std::string line;
    if (r == 0) r = link_.port.ReadResponse(ticks, line);
    ctx_->noAbort = 0;
    return r == fax::kPortTimeout ? 0 : r;
}

bool ModemCallLine::RunsUnderScript() { return ctx_ && ctx_->script != nullptr; }

int ModemCallLine::WaitDialResult(int ticks) { return voice::WaitDialResult(link_, dialState, ticks, "CONNECT"); }

int ModemCallLine::WaitForCall() {
    ringState = RingState{};
    callerWindowNumber_.clear();
    if (voice_) {
        // The modem's own caller-ID lines are read by its profile's keyword.
        VoiceLine& v = *voice_;
        LoadVoiceProfile(v, kDeviceLine, kDeviceLine, v.settings.formatRow, v.settings.formatRow);
        TakeProfileCallerIdFormat(v.profile.chip(), waitSettings.callerIdFormat);
    }
    if (ctx_) ctx_->waitingFlag = 1;
    int r = voice::WaitForCall(link_, *this, waitSettings, ringState, *this);
    if (ctx_) {
        ctx_->waitingFlag = 0;
        ctx_->ringCount = ringState.ringCount;
        ctx_->callRingType = ringState.ringType;
        // The rings were counted to the end: the line answered the call by itself (and the
        // answering machine may have taken a message).
        const bool taken = r == 0 || r == kAnswerHandoff || r == kAnswerNothingMore || r == kAnswerMessageTaken ||
                           r == kAnswerHandoffOnSilence;
        if (taken && ringState.ringCount >= ringState.ringLimit) ctx_->sessionLog.autoAnswered = 1;
        ctx_->sessionLog.waitWithoutCall =
            r == fax::kPortAbort && ringState.ringCount == 0 && !ringState.incomingCall ? 1 : 0;
        // A data modem called: the call goes to data mode.
        if ((r == kAnswerHandoff || r == kAnswerHandoffOnSilence) && voice_) {
            LineModes modes(link_);
            modes.ctx = ctx_;
            modes.voice = voice_.get();
            {
                std::lock_guard lock(ctx_->settingsLock);
                modes.initString = ctx_->settings.initString;
                modes.afterVoiceReInit = ctx_->settings.afterVoiceReInit != 0;
            }
            r = HandOffDataCall(*voice_, modes, DataHandoffCalls{});
        }
    }
    return r;
}

int ModemCallLine::AnswerCall(int answerModeFlags) {
    AonLine quiet;  // a line without voice loops captures nothing: the number stays unknown
    AonSettings settings = aonSettings;
    settings.answerMode = answerModeFlags;
    if (!waitSettings.answerPrepareCommand.empty()) settings.answerPrepareCommand = waitSettings.answerPrepareCommand;
    if (voice_) {
        // The answer's commands are those of the profile it runs with.
        voice::LoadVoiceProfile(*voice_, kDeviceLine, kDeviceLine, settings.quality, settings.quality);
        ApplyVoiceProfile(settings, *voice_);
    }
    AonResult result;
    const int r = voice::AnswerCall(link_, aonLine ? *aonLine : quiet, settings, result);
    // A voice line's caller processing has taken the number already.
    if (!aonLine && !result.number.empty()) {
        ringState.caller.number = result.number;
        CallerIdentified(ringState.caller);
    }
    return r;
}

int ModemCallLine::PrepareAnswer() {
    if (waitSettings.answerPrepareCommand.empty()) return 0;
    int r = fax::CommandOk(link_, waitSettings.answerPrepareCommand, 90);
    return fax::PortStopped(r) ? r : 0;
}

int ModemCallLine::HangUp() { return fax::CommandOk(link_, "ATH0", 90); }

std::string ModemCallLine::TakePendingDtmf() {
    LineRecord* record = ctx_ ? ctx_->statusRecord : nullptr;
    if (!record) return {};
    if (record == ctx_->privateRecord.get()) return TakeDtmfText(record);
    CommandTextLock lock;
    // A writer holds the lock only while it copies; a busy lock is tried again at the next look.
    constexpr int kDtmfLockWaitMs = 200;
    if (!lock.Acquire(ctx_->lineNumber, gEngine.serviceMode != 0, kDtmfLockWaitMs)) return {};
    return TakeDtmfText(record);
}

int ModemCallLine::SendPendingDtmf() {
    std::string digits = TakePendingDtmf();
    if (digits.empty()) return 0;
    return SendDtmfDigits(link_, dialState, digits);
}

void ModemCallLine::ShowState(int mode, int phase) {
    LineRecord* record = ctx_ ? ctx_->statusRecord : nullptr;
    if (!record) return;
    if (mode != fax::kLineModeUnchanged) record->lineState = mode;
    record->statusCode = phase;
    if (phase == fax::kPhaseDialling) {
        const SessionState& w = ctx_->session;
        CopyRecordText(record->phoneNumber, w.remoteNumberText.empty() ? w.dialNumber : w.remoteNumberText);
    }
}

void ModemCallLine::ShowPage(const fax::PageDisplay& page) {
    if (!ctx_) return;
    // The rate and resolution of the pages are the session's for its log book record.
    SessionLogState& s = ctx_->sessionLog;
    if (page.rate > 0) s.rateCode = page.rate;
    s.resolutionCode = page.resolution;
    s.ecmUsed = page.ecm ? 1 : 0;
    LineRecord* record = ctx_->statusRecord;
    if (!record) return;
    record->pageNumber = page.page;
    record->pageCount = page.pages;
    record->speed = page.rate;
    record->resolutionFlags = page.resolution;
    if (page.ecm) record->flags |= kRecordFlagEcmInUse;
    else record->flags &= ~kRecordFlagEcmInUse;
    // Error correction: the flag, the page's frame counter and the frames sent again or missing.
    record->faxSessionFlag = page.ecm ? 1 : 0;
    record->faxSessionValue2 = page.ecmFrames;
    record->faxSessionValue3 = page.ecmBadFrames;
}

void ModemCallLine::ShowFileName(std::string_view name) {
    if (LineRecord* record = ctx_ ? ctx_->statusRecord : nullptr) CopyRecordText(record->documentName, name);
}

uint32_t ModemCallLine::RecordFlags() {
    LineRecord* record = ctx_ ? ctx_->statusRecord : nullptr;
    return record ? record->flags : 0;
}

void ModemCallLine::ClearRecordFlags() {
    if (LineRecord* record = ctx_ ? ctx_->statusRecord : nullptr)
        record->flags &= ~(fax::kRecordWaitForStart | fax::kRecordWaitForCommands);
}

void ModemCallLine::CallerIdentified(const CallerId& caller) {
    if (!ctx_) return;
    {
        std::lock_guard lock(ctx_->textsLock);
        ctx_->callerId.number = caller.number;
        if (!caller.name.empty()) ctx_->callerId.name = caller.name;
    }
    // Once per number and call: the caller-ID lines come one by one.
    if (caller.number.empty() || caller.number == callerWindowNumber_) return;
    callerWindowNumber_ = caller.number;
    RequestCallerIdWindow(ctx_);
}

void ModemCallLine::CallerProcessed(const CallerId& caller, const CallerState& state) {
    if (!ctx_) return;
    {
        std::lock_guard lock(ctx_->textsLock);
        ctx_->callerId.number = caller.number;
        ctx_->callerId.abonRecord = state.record;
        if (!state.name.empty()) ctx_->session.addressee = state.name;
        if (!state.company.empty()) ctx_->session.company = state.company;
    }
    if (state.windowMode) ctx_->callerIdWindowRequest = 1 + state.windowMode;
    if (state.rejected == kCallerBlackListed) ctx_->sessionLog.callerListVerdict = 'b';
    if (state.rejected == kCallerNotWhiteListed) ctx_->sessionLog.callerListVerdict = 'w';
    if (LineRecord* record = ctx_->statusRecord) {
        CopyRecordText(record->phoneNumber, caller.number);
        if (!state.name.empty()) CopyRecordText(record->addressee, state.name);
        if (!state.company.empty()) CopyRecordText(record->company, state.company);
    }
}

int ModemCallLine::RunAnswerSession(int mode) {
    if (!voice_ || !ctx_) return kAnswerSessionNotAvailable;
    VoiceLine& v = *voice_;
    LoadVoiceProfile(v, kDeviceLine, kDeviceLine, v.settings.formatRow, v.settings.formatRow);
    if (!v.profile.hasVoice || (v.profile.chipFlags & kChipNoVoice)) return kAnswerSessionNotAvailable;
    LineContext* ctx = ctx_;
    // A fax caller goes on in the class the line's modem was set up with.
    if (ctx->faxSession.FaxClassInUse > 0) v.settings.faxClass = ctx->faxSession.FaxClassInUse;
    AnswerSessionCalls calls;
    calls.messageKept = [ctx](const std::string& file, int32_t tenths, bool logNow) {
        ctx->session.receivedFile = file;
        ctx->session.pagesReceived = tenths;  // tenths of a second, for a voice message
        ctx->sessionLog.autoAnswered = 1;
        // Something follows in the call (a fax, a phrase): the message has its own record now.
        if (logNow) EndSession(ctx, 0, kSessionIncoming, 1);
    };
    calls.eventText = [ctx](const std::string& text) { AppendEventText(ctx, text, ' '); };
    calls.speakerphone = [this, ctx, &v](bool& followedUp) {
        return RunEngineSpeakerphone(ctx, v, 0, kSpeakerphoneTicks, [this] { return TakePendingDtmf(); }, followedUp);
    };
    // The call's answering script: its session lives while the answer session runs.
    std::unique_ptr<VoiceScriptLine> scriptLine;
    std::unique_ptr<ScriptSession> script;
    bool scriptStarted = false;
    calls.compileScript = [&]() -> int {
        scriptLine = std::make_unique<VoiceScriptLine>(v);
        script = std::make_unique<ScriptSession>(ctx, scriptLine.get(), ringState.answer.script);
        script->State().incomingCall = true;
        // The script editor follows the call in the file named here.
        if (LineRecord* r = ctx->statusRecord)
            SetRecordText(r->scriptFile, platform::Utf8ToCp1251(ScriptFilePath(ringState.answer.script)));
        // Keys typed during the greeting form the commands of the script's START section.
        ReadStartModeLine(ctx);
        return 0;
    };
    calls.runScript = [&](bool commandTyped) -> int {
        if (!script) return kAnswerMessageTaken;
        if (!scriptStarted) {
            scriptStarted = true;
            const int32_t r = StartScriptSession(ctx, commandTyped);
            if (r == kCompileNothing) {
                link_.port.Log("!! The answering script does not run: the call ends");
                return kAnswerMessageTaken;
            }
            if (r != 0) return r == kCompileSessionEnds ? fax::kSessionFailed : r;
        }
        return RunLineScript(link_, ctx);
    };
    // Without a script a typed key is no command: the greeting and the recording go on.
    auto savedKeyHook = std::exchange(v.compileKeyCommand, [](std::string_view) { return 1; });
    const int r =
        voice::RunAnswerSession(v, ringState.answer, machineSettings, calls, mode, ringState.callerState.rejected);
    script.reset();
    scriptLine.reset();
    v.compileKeyCommand = std::move(savedKeyHook);
    return r;
}

int ModemCallLine::Snoop(RingState& ring) { return SnoopOnEngineLine(*this, ring); }

void ModemCallLine::FileMissing(const std::string& path) {
    if (ctx_) ctx_->sessionLog.errorFile = path;
}

void ModemCallLine::CallStarts() {
    if (!ctx_) return;
    ctx_->sessionLog.startTime = EngineLocalTime();
    ctx_->sessionLog.startTickMs = EngineTickMs();
}

// A command meant for a waiting line (answer now, receive now) must not break off the call.
void ModemCallLine::WaitEnds() {
    if (ctx_) ctx_->waitingFlag = 0;
}

int ModemCallLine::RingLimit(int limit, bool firstRing) {
    if (!ctx_) return limit;
    int32_t tollSaver = 0;
    {
        std::lock_guard lock(ctx_->settingsLock);
        tollSaver = ctx_->settings.tollSaver;
    }
    if (tollSaver == 0) return limit;
    // Counted as the call starts ringing, so a message taken since the wait began counts too.
    if (firstRing) {
        gEngine.newVoiceMessages = CountTollSaverMessages(ctx_);
        ctx_->session.ringsNow = ctx_->session.ringsWaiting = RingsForRingType(ctx_);
    }
    return TollSaverRings(limit, tollSaver, gEngine.newVoiceMessages);
}

void ModemCallLine::AnnounceRing(int ring, int limit) {
    if (!ctx_) return;
    ctx_->ringCount = ring;
    ctx_->ringsToAnswer = limit;
    if (LineRecord* record = ctx_->statusRecord) record->callValues[kCallValueRingsToAnswer] = limit;
    ::AnnounceRing(ctx_, ctx_->statusRecord, ring);
}

void ModemCallLine::FindAnswerFiles() {
    for (AnswerSettings& a : waitSettings.answers) {
        a.greeting = AnswerFilePath(a.greeting);
        a.concluding = AnswerFilePath(a.concluding);
    }
}

void ModemCallLine::CallRinging() {
    if (!ctx_) return;
    WaitSettings loaded;
    {
        std::scoped_lock lock(ctx_->settingsLock, gEngine.settingsLock);
        loaded = LoadWaitSettings(ctx_->settings, gEngine.settings);
    }
    // The ring counts and each type's answer; the modem's set-up stays as the wait made it.
    waitSettings.ringLimitOfType = loaded.ringLimitOfType;
    waitSettings.answerMode = loaded.answerMode;
    waitSettings.answers = loaded.answers;
    FindAnswerFiles();
}

void ModemCallLine::RingTyped(const std::vector<uint8_t>& cadence, int type) {
    if (ctx_ && ctx_->statusRecord) PublishRingCadence(ctx_->statusRecord, cadence, type);
}

int RunLineScript(fax::FaxLink& link, LineContext* ctx) {
    const int32_t r = RunScriptProgram(ctx);
    if (r == kRunSessionCode) link.sessionResult = ctx->session.resultCode;
    return r;
}

}  // namespace voice
