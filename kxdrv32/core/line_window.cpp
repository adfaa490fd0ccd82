/*
 * Turns the messages of a line's window into work for that line's thread. LineWndProc finds the
 * LineContext in the window's user data and hands commands to LineWindowCommand, which starts a
 * thread on an idle line; on a busy one it may queue a job in nextCommand, raise a request in
 * requestWord or set softStop. A command text taken from the line record comes back as posted
 * messages to the same window. ApplyLineSettings compares the settings before and after a new read
 * and decides from the differences whether the line starts, stops, sets its modem up again or
 * carries on. Closing can take several WM_CLOSE messages, since the window is destroyed only while
 * no thread runs.
 */
#include "kxdrv32/core/line_window.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_hooks.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/page_view.h"
#include "kxdrv32/core/tray_window.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/message_names.h"
#include "kxdrv32/core/settings/settings_writers.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"

// The handlers below start threads through this pointer, so assigning another function replaces
// the start for all of them.
int (*gStartLineThread)(LineContext* ctx, int startCode) = &StartLineThread;

namespace {

using platform::WM_COMMAND;

constexpr int kCloseAllBits = -1;
constexpr int kCommandLockWaitOnTickMs = 200;
constexpr int32_t kUsrCloseJob = 8;
// Two bits that must both be set: CloseLine masks with this value and compares for equality, so an
// option word of 0x200 alone does not ask for the job.
constexpr int32_t kUsrOptionCloseJob = static_cast<int32_t>(0x80000200u);
// Has to equal the whole status text, while the modem command below is matched as a prefix, so its
// parameters do not matter.
constexpr std::string_view kTransmitPhase = "Передача";
constexpr std::string_view kTransmitCommand = "AT+FTM";

bool Idle(const LineContext* ctx) { return ctx->threadMode == 0; }
// Any non-zero value counts as waiting, but only 1 is a wait that can take a call now; ReceiveLike
// treats the others as still being prepared.
bool Waiting(const LineContext* ctx) { return ctx->waitingFlag != 0; }
bool RequestRaised(const LineContext* ctx) { return ctx->requestWord != kRequestNone; }

// Raises the request unless one is raised already.
void RaiseRequest(LineContext* ctx, int32_t request) {
  // The first request wins: the exchange succeeds only while the word is kRequestNone. On failure
  // it overwrites its first argument with the current request, which is why that is a local copy
  // and not the constant.
  int32_t none = kRequestNone;
  ctx->requestWord.compare_exchange_strong(none, request);
}
void StopIt(LineContext* ctx) { RaiseRequest(ctx, kRequestStopJob); }

// The running job ends, and the thread starts this one when it ends.
void Queue(LineContext* ctx, int32_t jobCode) {
  // The job is stored before the request is raised, so a thread that ends at once on the request
  // already finds it in nextCommand. If a request is pending, that one stays and only the queued
  // job changes.
  ctx->commandCode = 0;
  ctx->nextCommand = jobCode;
  StopIt(ctx);
}

void Start(LineContext* ctx, int startCode) { gStartLineThread(ctx, startCode); }

void ClearRecordFlags(LineContext* ctx) {
  if (LineRecord* record = ctx->statusRecord) record->flags = 0;
}

bool FullProtocol(LineContext* ctx) {
  return ReadSetting(ctx, [](const LineSettings& s) { return s.fullProtocol != 0; });
}

// Logs a line of the full protocol, written out at once while no thread logs behind it.
void LogProtocolLine(LineContext* ctx, const std::string& text) {
  if (!FullProtocol(ctx)) return;
  LogText(ctx, text);
  if (Idle(ctx)) FlushLog(ctx, kFlushRingOnly);
}

// A page is being transmitted: a stop lets it finish first.
bool InTransmissionPhase(LineContext* ctx) {
  // Two sources are checked, the status text and then the last modem command in the record; either
  // is enough.
  std::string phase = StatusText(ctx);
  if (phase == kTransmitPhase || phase.starts_with(kTransmitCommand)) return true;
  if (LineRecord* record = ctx->statusRecord) {
    // The length is bounded by the array because a command that fills it may have no terminating
    // zero.
    std::string_view command(record->lastAtCommand, strnlen(record->lastAtCommand, sizeof record->lastAtCommand));
    return command.starts_with(kTransmitCommand);
  }
  return false;
}

// Receive now and the jobs that behave like it (record, listen, memory modem, go online). The
// record variant takes the call at once on a waiting line whatever state its wait is in.
void ReceiveLike(LineContext* ctx, int startCode, int32_t jobCode, bool recordVariant) {
  if (Idle(ctx)) {
    Start(ctx, startCode);
    return;
  }
  if (Waiting(ctx)) {
    ctx->commandCode = 0;
    if (recordVariant) {
      // The job replaces whatever was queued, even when a request is already pending; only the
      // request itself is left alone.
      ctx->nextCommand = jobCode;
      if (!RequestRaised(ctx)) {
        ctx->ringCount = 0;
        RaiseRequest(ctx, kRequestAnswerNow);
      }
      return;
    }
    // With a request already pending, the command drops the queued job and adds none: a second
    // receive command during the wait takes back the job that the first one queued.
    ctx->nextCommand = 0;
    if (RequestRaised(ctx)) return;
    ctx->nextCommand = jobCode;
    if (ctx->waitingFlag == 1) {
      ctx->ringCount = 0;
      RaiseRequest(ctx, kRequestAnswerNow);
    } else {
      // The wait is still being prepared: it ends, and the job follows.
      RaiseRequest(ctx, kRequestStopJob);
    }
    return;
  }
  // In mode 8 the first command only asks for a soft end, and its job is not remembered. A second
  // one finds softStop set and goes on to Queue below, unless a request is pending.
  if (ctx->threadMode == 8 && !ctx->softStop) {
    ctx->softStop = 1;
    return;
  }
  // Mode 6 is not interrupted: the job is queued without a request and follows when the running
  // one ends by itself.
  if (ctx->threadMode == 6) {
    ctx->commandCode = 0;
    ctx->nextCommand = jobCode;
    return;
  }
  if (!RequestRaised(ctx)) Queue(ctx, jobCode);
}

// Idle: start; waiting: queue; busy: only stop.
void StartQueueOrStop(LineContext* ctx, int startCode, int32_t jobCode) {
  if (Idle(ctx)) {
    Start(ctx, startCode);
  } else if (Waiting(ctx)) {
    Queue(ctx, jobCode);
  } else {
    StopIt(ctx);
  }
}

// Stopping has two stages. In the cases listed under `soft` the first stop sets softStop and lets
// the job wind down; a second stop finds softStop set, skips those tests and raises the hard
// request. Elsewhere the first stop is already hard. On an idle line, or with a request pending,
// only the stop mark and the record's flags are cleared.
void Stop(LineContext* ctx) {
  ctx->stopRequest = 0;
  if (!Idle(ctx) && !RequestRaised(ctx)) {
    bool soft = false;
    if (!ctx->softStop) {
      LineRecord* record = ctx->statusRecord;
      soft = ctx->threadMode == 8 || ctx->handsetInUse ||
             (record && record->lineState == kLineStateAnsweringMachine && ctx->conferenceState) ||
             (ctx->threadMode == 4 && InTransmissionPhase(ctx));
    }
    if (soft) {
      ctx->softStop = 1;
    } else {
      RaiseRequest(ctx, kRequestStopJob);
    }
  }
  ClearRecordFlags(ctx);
}

void SendChosenFile(LineContext* ctx) {
  ClearRecordFlags(ctx);
  ctx->fileChosen = 1;
  // The whole block is reset first, so nothing of an earlier job (number, pages, voice value)
  // travels with the chosen file. It has to be filled before the branches below, because the
  // thread takes the block as it stands at its start.
  ctx->job = EngineJobBlock{};
  ctx->job.file = ctx->currentFile;
  if (Idle(ctx)) {
    platform::PostMessage(ctx->lineWindow, WM_COMMAND, kCmdSend, 0);
  } else if (Waiting(ctx)) {
    Queue(ctx, kJobSend);
  } else if (ctx->threadMode == 6) {
    ctx->commandCode = 0;
    ctx->nextCommand = kJobSend;
  } else {
    StopIt(ctx);
  }
}

void GoOnline(LineContext* ctx) {
  if (Idle(ctx)) {
    Start(ctx, kCmdGoOnline);
  } else if (Waiting(ctx)) {
    ReceiveLike(ctx, kCmdGoOnline, kJobGoOnline, true);
  } else if (ctx->softStop) {
    StopIt(ctx);
  } else if (ctx->threadMode == 8 || (ctx->threadMode == 4 && InTransmissionPhase(ctx))) {
    // The page or the call may finish first; repeating the command finds softStop set and takes
    // the hard stop above. Neither branch queues the go-online job.
    ctx->softStop = 1;
  } else {
    StopIt(ctx);
  }
}

void Answer(LineContext* ctx) {
  if (!RequestRaised(ctx) && Waiting(ctx)) {
    // Sets the count to the answering threshold, as if the phone had rung long enough: with
    // ringsToAnswer at 4, ringCount becomes 4.
    ctx->ringCount = ctx->ringsToAnswer.load();
    RaiseRequest(ctx, kRequestAnswerNow);
    // The wait has the request now; left set, the next command text would answer again and
    // break off the call this one answered.
    ctx->answerRequest = 0;
  } else if (!RequestRaised(ctx) && Idle(ctx)) {
    Start(ctx, kCmdWaitForCalls);  // the answer request stays set for the wait
  } else {
    ctx->answerRequest = 0;
  }
}

// The command text the record holds, taken under the line's command lock.
void RunCommandText(LineContext* ctx) {
  // Cleared ahead of the early returns, so a busy lock leaves this mark at zero with the text
  // still untouched in the record.
  ctx->commandTextPosted = 0;
  LineRecord* record = ctx->commandRecord;
  if (!record) return;
  std::string text;
  if (record == ctx->privateRecord.get()) {
    text = TakeCommandText(record);
  } else {
    CommandTextLock lock;
    // A writer holds the lock only while it copies; a busy lock is tried again on the next tick.
    if (!lock.Acquire(ctx->lineNumber, gEngine.serviceMode != 0, kCommandLockWaitOnTickMs)) return;
    text = TakeCommandText(record);
  }
  // The record holds Windows-1251 text while the engine works in UTF-8, so the conversion comes
  // before logging and parsing. An empty text is still logged, as "CmdLine=".
  text = platform::Cp1251ToUtf8(text);
  LogProtocolLine(ctx, "CmdLine=" + text);
  if (text.empty()) return;
  // Parsing fills the context first; the messages posted afterwards reach LineWndProc later and
  // act on what was parsed.
  ParseEngineCommand(ctx, text);
  PostCommandMessages(ctx, ctx->lineWindow);
}

void ChangeViewScale(LineContext* ctx, int64_t lParam) {
  ctx->viewScaleRequest = 0;
  ChangeLineViewScale(ctx, lParam);
}

void LeaveEngine(LineContext* ctx) {
  ctx->exitRequest = 0;
  CreateLineContexts(ctx);
  if (LineRecord* record = ctx->statusRecord) {
    record->mainWindow = ctx->lineWindow;
    record->lineState = kLineStateEngineGone;
    record->engineWindow = 0;
  }
  gEngine.restartFlag = 0;
  platform::PostMessage(gEngine.trayWindow, platform::WM_CLOSE, 0, 0);
}

void NotAvailable(LineContext* ctx, const char* what) {
  std::string text = "!! ";
  text += what;
  text += " is not available in this engine";
  LogText(ctx, text);
}

// The line window's face does it on a desktop; without one (service mode, no display) there is
// nothing to show it on.
void AskFace(LineContext* ctx, int request, const char* what) {
  if (gDesktop.lineFace) {
    gDesktop.lineFace(ctx, request, 0);
  } else {
    NotAvailable(ctx, what);
  }
}

// What an apply-settings command compares before and after the settings are read again.
struct AppliedSettings {
  int32_t autoReceive = 0, comPort = 0, faxClass = 0, modemChip = 0, v34FaxEnabled = 0;
  std::string portName;
  int32_t tollSaver = 0, ringsForType = 0, handoffParam = 0;
  int32_t snoopMode = 0, snoopAonTime1 = 0, snoopAonTime2 = 0, snoopAonRetries = 0;
  int32_t silenceVol = 0, maxSilenceVar = 0, dialSoftDetect = 0, voiceFormat = 0, conference = 0;
  int32_t scheduleOn = 0;
};

// Copies the compared values so that they outlive the next read. The setting fields are taken
// under one lock and therefore belong together; the ring number and the schedule switch are read
// after it is released.
AppliedSettings Snapshot(LineContext* ctx) {
  AppliedSettings a;
  {
    std::lock_guard lock(ctx->settingsLock);
    const LineSettings& s = ctx->settings;
    a.autoReceive = s.autoReceive;
    a.comPort = s.comPort;
    a.portName = s.modemName;
    a.faxClass = s.faxClass;
    a.modemChip = s.modemChip;
    a.v34FaxEnabled = s.v34FaxEnabled;
    a.tollSaver = s.tollSaver;
    a.handoffParam = s.handoffParam;
    a.snoopMode = s.snoopMode;
    a.snoopAonTime1 = s.snoopAonTime1;
    a.snoopAonTime2 = s.snoopAonTime2;
    a.snoopAonRetries = s.snoopAonRetries;
    a.silenceVol = s.silenceVol;
    a.maxSilenceVar = s.maxSilenceVar;
    a.dialSoftDetect = s.dialSoftDetect;
    // The voice format compared later is the qualityM setting, in spite of the different name.
    a.voiceFormat = s.qualityM;
    a.conference = s.conference;
  }
  a.ringsForType = RingsForRingType(ctx);
  a.scheduleOn = ctx->scheduleOn;
  return a;
}

// A service needs ntService of 3 or more, a desktop engine accepts anything but 3. So 0 to 2 suit
// only the desktop, 3 only the service, and 4 suits both. A positive privateTestNumber skips the
// test.
bool EngineModeMatches() {
  if (gEngine.privateTestNumber > 0) return true;
  int32_t ntService;
  {
    std::lock_guard lock(gEngine.settingsLock);
    ntService = gEngine.settings.ntService;
  }
  return gEngine.serviceMode ? ntService >= 3 : ntService != 3;
}

// Snoop bits whose change, while snooping, needs the modem set up again.
constexpr int32_t kSnoopOn = 0x1 | 0x100;
constexpr int32_t kSnoopSetupBits = 0x1000 | 0x10000 | 0x40000 | 0x100000;

// Handoff counts as switched on when bit 0 appears, but as switched off only when the whole value
// becomes 0: 1 to 0 asks for a new set-up, 3 to 2 does not. Changes of the snoop details matter
// only if snooping was on before or is on now.
bool NeedsReinit(const AppliedSettings& was, const AppliedSettings& now) {
  bool handoffOn = (now.handoffParam & 1) && !(was.handoffParam & 1);
  bool handoffOff = now.handoffParam == 0 && (was.handoffParam & 1);
  bool snoopSwitched = ((was.snoopMode ^ now.snoopMode) & kSnoopOn) != 0;
  bool snooping = ((was.snoopMode | now.snoopMode) & kSnoopOn) != 0;
  bool snoopChanged = ((was.snoopMode ^ now.snoopMode) & kSnoopSetupBits) != 0 ||
                      was.snoopAonTime1 != now.snoopAonTime1 || was.snoopAonTime2 != now.snoopAonTime2 ||
                      was.snoopAonRetries != now.snoopAonRetries;
  return handoffOn || handoffOff || snoopSwitched || (snooping && snoopChanged);
}

void CloseLine(LineContext* ctx) {
  // Caller-ID windows of this engine go with the line.
  const int self = static_cast<int>(getpid());
  platform::EnumWindows([self](const platform::WindowInfo& info) {
    if (info.processId == self && info.className == "TKXAonDialog")
      platform::PostMessage(info.window, platform::WM_CLOSE, 0, 0);
    // Returning true keeps the enumeration going, so all matching windows are reached and not just
    // the first.
    return true;
  });
  int32_t usrOption = ReadSetting(ctx, [](const LineSettings& s) { return s.usrOption; });
  // When the option asks for a closing job, this pass only posts it and returns. The mark set
  // below makes the next WM_CLOSE go past this point, so the job cannot hold up closing twice.
  if (!ctx->usrCloseJobDone && (usrOption & kUsrOptionCloseJob) == kUsrOptionCloseJob) {
    // Asked once: the engine's stop goes on even when the job cannot run.
    ctx->usrCloseJobDone = 1;
    ctx->usrSubCommand = kUsrCloseJob;
    ctx->commandCode = kJobMemoryModem;
    platform::PostMessage(ctx->lineWindow, WM_COMMAND, kCmdMemoryModem, kUsrCloseJob);
    return;
  }
  if (!Idle(ctx)) {
    ctx->keepFlag = 0;
    {
      std::lock_guard lock(ctx->settingsLock);
      ctx->settings.autoReceive = 0;
    }
    // Assigned directly, not through RaiseRequest: closing overrides a request that is already
    // pending. The window stays until another WM_CLOSE arrives with the line idle.
    ctx->requestWord = kRequestLineClosing;
    return;
  }
  // Saved while the window still exists; DestroyWindow leads to DestroyLine, which clears
  // lineWindow.
  SaveLinePlacement(ctx);
  platform::DestroyWindow(ctx->lineWindow);
}

void DestroyLine(LineContext* ctx) {
  if (gDesktop.lineFace) gDesktop.lineFace(ctx, kFaceClose, 0);
  if (LineRecord* record = ctx->statusRecord) {
    record->lineState = kLineStateEngineGone;
    record->statusCode = 0;
    record->engineWindow = 0;
  }
  // The record is marked as gone first, then both pointers are dropped before the port closes, so
  // code that checks statusRecord for null no longer writes to it during the closing.
  ctx->statusRecord = nullptr;
  ctx->commandRecord = nullptr;
  if (gModemLayer.closePortAndLine) gModemLayer.closePortAndLine(ctx, kCloseAllBits);
  ctx->lineWindow = 0;
  platform::PostMessage(gEngine.trayWindow, platform::WM_CLOSE, 0, 0);
}

// Keeps the value at 1 or between 6 and 5000, moving by a sixth. Below 6 the integer division
// gives 0 and the value would stick, hence the jumps: '+' takes 1 to 6 and 12 to 14, while '-'
// takes 12 to 10 and 6 to 5, which then becomes 1. Keys other than these two change nothing.
void ChangeSamplesPerPoint(LineContext* ctx, int64_t key) {
  if (!ctx->voiceStateWord) return;
  int32_t v = ctx->samplesPerPoint;
  if (key == '+') {
    v = v <= 4 ? 6 : v + v / 6;
  } else if (key == '-') {
    v -= v / 6;
  } else {
    return;
  }
  if (v > 5000) v = 5000;
  if (v < 6) v = 1;
  ctx->samplesPerPoint = v;
}

}  // namespace

// Four lamps are rebuilt from the mask, so a missing bit turns its lamp off; the transmit lamp can
// only be turned off here, and other bits are kept. EV_CTS with EV_TXEMPTY lights CTS and darkens
// the other four. The result is stored once, so a reader does not see the lamps half updated.
void ApplyPortEventsToLamps(LineRecord* record, uint32_t events) {
  if (!record) return;
  uint32_t lamps = record->lamps & ~(kLampDcd | kLampDsr | kLampCts | kLampRing);
  if (events & EV_RLSD) lamps |= kLampDcd;
  if (events & EV_DSR) lamps |= kLampDsr;
  if (events & EV_CTS) lamps |= kLampCts;
  if (events & EV_RING) lamps |= kLampRing;
  if (events & EV_TXEMPTY) lamps &= ~kLampTransmit;
  record->lamps = lamps;
}

// Returns 1 only when a thread was started; 0 covers both a queued send and one that was not
// queued.
int StartOrQueueSend(LineContext* ctx, int code) {
  if (Idle(ctx)) {
    ctx->fileChosen = 0;
    Start(ctx, code);
    return 1;
  }
  if (!Waiting(ctx)) {
    // As in ReceiveLike, the first command in mode 8 only asks for the soft end and queues no
    // send.
    if (ctx->threadMode == 8 && !ctx->softStop) {
      ctx->softStop = 1;
      return 0;
    }
    if (ctx->threadMode != 6) {
      if (RequestRaised(ctx)) return 0;
      RaiseRequest(ctx, kRequestStopJob);
    }
  } else {
    StopIt(ctx);
  }
  ctx->nextCommand = kJobSend;
  ctx->commandCode = 0;
  return 0;
}

void ApplyLineSettings(LineContext* ctx) {
  ctx->applyRequest = 0;
  const AppliedSettings was = Snapshot(ctx);
  // Read before the mode check, which has to judge the new ntService value. `was` has to be taken
  // earlier still, or there would be nothing to compare with.
  ReadStartSettings();
  if (!EngineModeMatches()) {
    // Moved between the desktop and the service: this engine ends so the other mode can start.
    LogText(ctx, "Engine mode changed: the engine stops");
    gEngine.restartFlag = 0;
    platform::PostMessage(gEngine.trayWindow, platform::WM_CLOSE, 0, 0);
    return;
  }
  CreateLineContexts(ctx);
  const AppliedSettings now = Snapshot(ctx);
  if (now.scheduleOn && !was.scheduleOn && gSchedule.resetCheckTime) gSchedule.resetCheckTime();

  // Stopping needs the switch from on to off, but starting does not need a change: an idle line
  // with auto-receive on starts waiting at every apply.
  if (Waiting(ctx) && was.autoReceive && !now.autoReceive) {
    StopIt(ctx);
  } else if (Idle(ctx) && now.autoReceive && !RequestRaised(ctx)) {
    Start(ctx, kCmdWaitForCalls);
  }

  const bool portChanged = was.comPort != now.comPort || was.portName != now.portName;
  if (portChanged) {
    std::lock_guard lock(ctx->textsLock);
    // The identification texts came from the modem on the former port and would be wrong for the
    // new one.
    for (std::string& text : ctx->modemIdTexts) text.clear();
  }
  // Compared with what was last applied to the line, not with `was`, so a difference left over
  // from earlier still leads to a new set-up.
  if (Waiting(ctx) && (now.faxClass != ctx->applied.faxClass || now.modemChip != ctx->chipCodeApplied ||
                       now.v34FaxEnabled != ctx->applied.v34FaxEnabled)) {
    RaiseRequest(ctx, kRequestReinitModem);
    ctx->applied.faxClass = 0;
    ctx->chipCodeApplied = 0;
    ctx->applied.v34FaxEnabled = 0;
  }
  // A line that is already ringing is left alone. Without a port number the wait ends for good
  // reasons of its own request, kRequestEndWait; otherwise the job is stopped.
  if (portChanged && Waiting(ctx) && ctx->ringCount == 0) {
    RaiseRequest(ctx, now.comPort ? kRequestStopJob : kRequestEndWait);
    ctx->applied.faxClass = 0;
    ctx->chipCodeApplied = 0;
  }
  if (Waiting(ctx) && ctx->ringCount == 0 && !RequestRaised(ctx)) {
    if (now.tollSaver && !was.tollSaver) {
      RaiseRequest(ctx, kRequestReinitModem);
    } else if ((was.tollSaver && !now.tollSaver) || was.ringsForType != now.ringsForType) {
      // A changed ring number needs no modem set-up, just a new threshold, whereas switching the
      // toll saver on does.
      ctx->ringsToAnswer = RingsToAnswer(ctx, ctx->callRingType);
      LogRingCount(ctx);
    }
    // If the toll saver has just raised the same request, this call changes nothing.
    if (NeedsReinit(was, now)) RaiseRequest(ctx, kRequestReinitModem);
  }
  if (ctx->threadMode == 8 && ctx->answered && !RequestRaised(ctx)) {
    bool silenceChanged = was.silenceVol != now.silenceVol || was.maxSilenceVar != now.maxSilenceVar ||
                          was.dialSoftDetect != now.dialSoftDetect;
    if (silenceChanged) {
      // With a call in progress or ringing, the new silence values go straight into the session
      // and the voice state is reset; a quiet wait is ended softly instead.
      if (!Waiting(ctx) || ctx->ringCount > 0) {
        ctx->session.silenceVol = now.silenceVol;
        if (gSessionReset.voice) gSessionReset.voice(ctx);
      } else {
        ctx->softStop = 1;
      }
    }
    if (Waiting(ctx) && ctx->ringCount == 0 && was.voiceFormat != now.voiceFormat)
      RaiseRequest(ctx, kRequestReinitModem);
  }
  if (!ctx->voiceFlag) {
    {
      std::lock_guard lock(ctx->settingsLock);
      LineSettings& s = ctx->settings;
      // On a line without voice only bits 5 and 6 of the answer mode survive, so 0x65 becomes
      // 0x60. This is repeated at each apply because the settings have just been read again.
      s.answerMode[0] &= 0x60;
      s.voiceSend = 0;
      s.conference = 0;
      s.aonManual = 0;
    }
    ctx->applied.answerMode &= 0x60;
    ctx->chipCodeInUse = 0;
    ctx->chipCodeApplied = 0;
  }
  if (!ctx->answered) {
    LineRecord* record = ctx->statusRecord;
    bool voiceCall = ctx->threadMode == 8 || (record && record->lineState == kLineStateAnsweringMachine);
    // Switching conference on ends a voice call, and switching it off ends mode 6. The stop is
    // posted, so it is handled after this function has returned.
    if ((now.conference && !was.conference && voiceCall) || (!now.conference && was.conference && ctx->threadMode == 6))
      platform::PostMessage(ctx->lineWindow, WM_COMMAND, kCmdStop, 0);
  }
  // In place before the posted stop is handled; Stop reads it to choose a soft end for an
  // answering-machine call.
  ctx->conferenceState = now.conference;
}

void SaveLinePlacement(LineContext* ctx) { SaveWindowPlacement(ctx); }

void LineWindowCommand(LineContext* ctx, int code, int64_t lParam) {
  switch (code) {
    case kCmdCloseEngine:
      gEngine.restartFlag = 0;
      // Sent, not posted: the call returns only after the tray window has handled the close.
      platform::SendMessage(gEngine.trayWindow, platform::WM_CLOSE, 0, 0);
      break;
    case kCmdHelp: NotAvailable(ctx, "Help"); break;
    case kCmdStop: Stop(ctx); break;
    case kCmdSendChosenFile: SendChosenFile(ctx); break;
    case kCmdReceiveFromStatus:
      ClearRecordFlags(ctx);
      ReceiveLike(ctx, kCmdReceiveNow, kJobReceive, false);
      break;
    case kCmdDebugWindow: AskFace(ctx, kFaceDebugWindow, "The debug window"); break;
    case kCmdChooseFile: AskFace(ctx, kFaceChooseFile, "The file dialog"); break;
    case kCmdRecordFromStatus:
      // Reset so that a recording started from the status window does not inherit the value of an
      // earlier job; kCmdRecord below uses the value as it stands.
      ctx->job.voiceValue = 0;
      ReceiveLike(ctx, kCmdRecord, kJobRecord, true);
      break;
    case kCmdStatusWindow:
      if (WindowId status = ctx->statusWindow) platform::PostMessage(status, WM_COMMAND, static_cast<uint64_t>(code), lParam);
      break;
    case kCmdRunCommandText: RunCommandText(ctx); break;
    case kCmdViewScale: ChangeViewScale(ctx, lParam); break;
    case kCmdSend: StartOrQueueSend(ctx, kCmdSend); break;
    case kCmdLeaveEngine: LeaveEngine(ctx); break;
    case kCmdApplySettings: ApplyLineSettings(ctx); break;
    case kCmdWaitForCalls:
      if (Idle(ctx)) Start(ctx, kCmdWaitForCalls);
      break;
    case kCmdReceiveNow: ReceiveLike(ctx, kCmdReceiveNow, kJobReceive, false); break;
    case kCmdDial:
      if (Idle(ctx)) {
        Start(ctx, kCmdDial);
      } else {
        // A busy line is asked to stop at once, without the soft stage that Stop grants a page
        // being transmitted.
        Queue(ctx, kJobDial);
      }
      break;
    case kCmdPolling: StartQueueOrStop(ctx, kCmdPolling, kJobPolling); break;
    case kCmdRecord: ReceiveLike(ctx, kCmdRecord, kJobRecord, true); break;
    case kCmdModemDetect: StartQueueOrStop(ctx, kCmdModemDetect, kJobModemDetect); break;
    case kCmdGoOnline: GoOnline(ctx); break;
    case kCmdAnswer: Answer(ctx); break;
    case kCmdListen: ReceiveLike(ctx, kCmdListen, kJobListen, true); break;
    case kCmdModemSetup: StartQueueOrStop(ctx, kCmdModemSetup, kJobModemSetup); break;
    case kCmdMemoryModem: ReceiveLike(ctx, kCmdMemoryModem, kJobMemoryModem, false); break;
    case kCmdLendPort:
      if (Idle(ctx)) {
        Start(ctx, kCmdLendPort);
      } else {
        Queue(ctx, kJobPortLending);
      }
      break;
    default: break;
  }
}

int64_t LineWndProc(uint32_t window, uint32_t message, uint64_t wParam, int64_t lParam) {
  auto* ctx = static_cast<LineContext*>(platform::GetWindowUserData(window));
  // The context is attached only after CreateWindow returns, so messages that arrive during
  // creation take the default path.
  if (!ctx) return platform::DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case platform::WM_DESTROY: DestroyLine(ctx); return 0;
    case platform::WM_CLOSE: CloseLine(ctx); return 0;
    case platform::WM_COMMNOTIFY: ApplyPortEventsToLamps(ctx->statusRecord, static_cast<uint32_t>(lParam)); return 0;
    case platform::WM_CHAR: ChangeSamplesPerPoint(ctx, static_cast<int64_t>(wParam)); return 0;
    case platform::WM_COMMAND: LineWindowCommand(ctx, static_cast<int>(wParam & 0xFFFF), lParam); return 0;
    case platform::WM_SYSCOMMAND:
      // Closing from the window's menu only hides it.
      if ((wParam & 0xFFF0) == platform::SC_CLOSE) return 0;
      return platform::DefWindowProc(window, message, wParam, lParam);
    case platform::WM_DROPFILES: NotAvailable(ctx, "Dropping files"); return 0;
    case WM_CLEAR_NEW_BLINK: gEngine.newMessageFlag = 0; return 0;
    case WM_PAGE_FACE_REPAINT:
      // Cleared before the face draws, so a mark set during the drawing is not lost.
      ctx->pageView.repaintPosted = 0;
      if (gDesktop.lineFace) gDesktop.lineFace(ctx, kFaceRepaint, static_cast<int64_t>(wParam));
      return 0;
    case WM_SET_AUTO_RR: {
      char text[48];
      std::snprintf(text, sizeof text, "WM_AutoRR %lld", static_cast<long long>(lParam));
      LogProtocolLine(ctx, text);
      ctx->autoAnswerOffCountdown = static_cast<int32_t>(lParam);
      return 0;
    }
    case platform::WM_CREATE:
    case platform::WM_ACTIVATE:
    case platform::WM_PAINT:
    case platform::WM_SIZE:
    case platform::WM_USER + 8:
    case platform::WM_USER + 10:
      return 0;
    default: return platform::DefWindowProc(window, message, wParam, lParam);
  }
}

int CreateLineWindow(LineContext* ctx, int showCommand) {
  // Until its settings are read again the line counts as a voice line.
  ctx->voiceFlag = 1;
  if (LineRecord* record = ctx->statusRecord) {
    record->reserved1858 = 0;
    record->lineSlots = static_cast<int16_t>(gEngine.lineSlots);
    record->lineState = kLineStateNone;
    record->flags = 0;
    // Wiped before the pending word drops to 0; in the reverse order a text written after the 0
    // could be wiped with it.
    std::memset(record->engineCommandText, 0, kCommandTextSize);
    CommandPendingWord(record).store(0);
  }
  {
    std::lock_guard lock(ctx->settingsLock);
    const LineSettings& s = ctx->settings;
    // The fax class counts as applied from the start, so the first apply-settings command does not
    // mistake an unchanged class for a new one.
    ctx->applied.faxClass = s.faxClass;
    ctx->comPortInUse = s.comPort;
    ctx->chipCodeInUse = s.modemChip;
    ctx->applied.answerMode = s.answerMode[0];
  }
  ctx->viewScale = ValidViewScale(ctx->viewScaleRequest);
  SetViewScale(ctx);

  std::string caption(kEngineCaption);
  if (IsMultiLine()) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "Line %02d: ", ctx->lineNumber);
    caption = prefix + caption;
  }
  WindowId window = platform::CreateWindow(kLineWindowClass, caption, &LineWndProc);
  // On failure the record has already been reset, but neither lineWindow nor the record's
  // engineWindow is set.
  if (!window) return 0;
  platform::SetWindowUserData(window, ctx);
  ctx->lineWindow = window;
  if (LineRecord* record = ctx->statusRecord) record->engineWindow = window;
  (void)showCommand;  // the window has no face of its own; /h shows nothing more here
  ctx->idleRestartCountdown = ctx->lineNumber + 1;
  return 1;
}
