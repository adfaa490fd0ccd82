// LineContext: everything the engine knows about one telephone line. Nearly every engine function
// takes the line's context first. A context is made zeroed (every member starts at 0 or empty).
//
// Threads: the main thread writes the requests, the countdowns, the window ids and, through
// CreateLineContexts, the settings; the line's thread writes the mode, the session state, the
// result and the status texts. Every word one thread writes and another reads is a std::atomic;
// the settings are replaced whole under settingsLock; the log ring has its own lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "shared_records/book_records.h"
#include "kxdrv32/core/engine_job_block.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/modem/modem_state.h"
#include "kxdrv32/core/page_view_state.h"
#include "kxdrv32/core/schedule/schedule_line_state.h"
#include "kxdrv32/core/session/session_log_state.h"
#include "kxdrv32/core/settings/log_state.h"
#include "kxdrv32/core/settings/line_settings.h"
#include "kxdrv32/fax/fax_page_counters.h"
#include "kxdrv32/fax/fax_session_params.h"
#include "platform/lock/named_mutex.h"
#include "platform/serial/serial_port.h"
#include "platform/shm/shared_memory.h"

// Request word values: what the line window asks of the running line thread. Any nonzero value
// ends the modem waits.
enum LineRequest : int32_t {
  kRequestNone = 0,
  kRequestStopJob = 1,
  kRequestLineClosing = 2,  // the engine stops
  kRequestAnswerNow = 3,
  kRequestMissedCall = 4,  // end the wait after a missed call
  kRequestReinitModem = 5,
  kRequestEndWait = 6,     // a line without a COM port whose settings changed
  kRequestTapiClosed = 7,
};

// Values of the single-purpose request flags set by command switches.
constexpr int32_t kAnswerRequested = 113;  // /q
constexpr int32_t kStopRequested = 98;     // /b
constexpr int32_t kExitRequested = 101;    // /e
constexpr int32_t kApplyRequested = 99;    // /c
constexpr int32_t kKeyRequested = 121;     // /y

constexpr int32_t kThreadModeStarting = 777;  // set while the line thread is being started

namespace voice {
struct ScriptState;
}
namespace fax {
class PagePreload;
}

using WindowId = uint32_t;  // a message-layer window id; 0 = none

// Caller identification of the current call.
struct CallerIdInfo {
  std::string number;   // bracketed; "[x]" when the caller sent none
  std::string name, message;
  TAbonRecord abonRecord{};  // the caller's phonebook record
  std::string windowText;
};

// The modem set-up in force on the line, compared with the settings when they change.
// (The chip code and the port in use are chipCodeApplied and comPortInUse.)
struct AppliedModemValues {
  int32_t faxClass = 0, v34FaxEnabled = 0, answerMode = 0;
  std::string portName;
};

// The per-session part of a line: cleared and restored from the settings before every job.
struct SessionState {
  int32_t resultCode = 0;
  int32_t pagesSent = 0, pagesReceived = 0;
  int32_t busyMark = 0;  // the engine step counts the line as busy
  std::string receivedFile;
  std::string company, addressee;  // 127 characters each
  std::string senderText, description;  // 79 each
  std::string dialNumber, remoteNumberText;  // 127 each
  // Working copies of settings that a session may change for itself.
  int32_t tollSaver = 0, flushProtocol = 0, silenceVol = 0, silenceLen = 0;
  int32_t aonMeandr = 0, aonTime1 = 0, aonTime2 = 0, aonRetries = 0, blockingT1 = 0, blockingT3 = 0;
  int32_t headerOff = 0, headerLanguage = 0, shortHeader = 0, headerLayout1 = 0, headerLayout2 = 0;
  int32_t translateNumber = 0, minRecTime = 0, lineDirectIn = 0, aonLevel2 = 0;
  int32_t qualityM = 0, rLevelM = 0, wLevelM = 0, voiceRecDirect = 0, voicePlayDirect = 0;
  int32_t introductoryHooters = 0, inputLevel = 0, wavFormat = 0, recordAfterDial = 0, conference = 0;
  std::string aondGroup, companyName, answRepl, concludingRepl, scriptId, introWavRepl, introFaxRepl;
  // Rings of the call: to answer now, while waiting, with the toll saver.
  int32_t ringsNow = 0, ringsWaiting = 0, ringsTollSaver = 0;
  int32_t ringState = 0, ringLimit = 0;
  int32_t v34Used = 0;  // V34FaxEnabled the last session ran with
  std::string modemResetCommand;
  int32_t dialLocation = 0;  // the dialling location of the call
  // The voice message of a voice job, and the phonebook record it came from.
  std::string voiceMessage;
  TAbonRecord voiceAbon{};
};

// The line's request word (kRequest*): an atomic whose positive values also raise a breaker, so
// that the line's waits for its modem end the moment a request comes rather than looking for one
// every tick.
class LineRequestWord {
public:
  explicit LineRequestWord(int32_t value) : value_(value) {}
  operator int32_t() const { return value_.load(); }
  int32_t load() const { return value_.load(); }
  LineRequestWord& operator=(int32_t value) {
    value_.store(value);
    Signal(value);
    return *this;
  }
  bool compare_exchange_strong(int32_t& expected, int32_t desired) {
    if (!value_.compare_exchange_strong(expected, desired)) return false;
    Signal(desired);
    return true;
  }
  const platform::WaitBreaker& Breaker() const { return breaker_; }
  // After a wait the breaker ended: lowered again unless a request stands.
  void Rearm() {
    breaker_.Clear();
    if (value_.load() > 0) breaker_.Raise();
  }

private:
  void Signal(int32_t value) {
    if (value > 0) breaker_.Raise();
  }
  std::atomic<int32_t> value_;
  platform::WaitBreaker breaker_;
};

struct LineContext {
  // --- Identity and requests ---
  int32_t lineNumber = 0;  // 1..32; 0 for the main context of a multi-line engine
  std::atomic<int32_t> lineThreadId{0};
  LineRequestWord requestWord{kRequestNone};
  std::atomic<int32_t> softStop{0};
  std::atomic<int32_t> noAbort{0};
  std::atomic<int32_t> keepFlag{0};
  std::atomic<int32_t> endDialFlag{0};  // /-l: a dialled connection is to end
  std::atomic<int32_t> answerRequest{0};
  std::atomic<int32_t> viewScaleRequest{0};
  std::atomic<int32_t> stopRequest{0};
  std::atomic<int32_t> exitRequest{0};
  std::atomic<int32_t> applyRequest{0};
  std::atomic<int32_t> keyRequest{0};
  std::atomic<int32_t> commandCode{0};
  std::atomic<int32_t> nextCommand{0};
  std::atomic<int32_t> threadMode{0};  // 0 none, 777 starting, else the job's mode

  // --- Line kind ---
  std::atomic<int32_t> demoJob{0};  // copy of `demo` taken at each job's start
  int32_t demo = 0;                 // nonzero: no modem, sessions are simulated

  // --- Session result detail ---
  std::atomic<int32_t> resultDetail{0};

  // --- Windows ---
  std::atomic<WindowId> lineWindow{0}, pageFaceWindow{0}, debugWindow{0}, statusWindow{0};
  platform::NamedMutex logBookLock;  // held while the engine rewrites a log book record

  // --- Main-context search for another engine's line window ---
  int32_t searchLine = 0;
  WindowId searchFound = 0;

  // --- Engine-side state of the line; the voice modem block ---
  std::atomic<int32_t> voiceFlag{0};  // the line's modem has a voice chip
  int32_t chipCodeInUse = 0, chipCodeApplied = 0;
  int32_t comPortInUse = 0;
  // The port, TAPI line and call fields of the modem layer go here.

  // --- Line record link ---
  LineRecord* statusRecord = nullptr;   // status is written through this
  LineRecord* commandRecord = nullptr;  // the command text is read through this; same record
  platform::SharedMemory recordMapping;       // the shared record, while mapped
  std::unique_ptr<LineRecord> privateRecord;  // the record of the main context and of test mode
  std::atomic<int32_t> commandTextPosted{0};  // a command text was handed to the line window

  // --- Countdowns run by the line tick (ticks) ---
  std::atomic<int32_t> autoAnswerOffCountdown{0};
  std::atomic<int32_t> idleRestartCountdown{0};
  std::atomic<int32_t> postHangupWindow{0};
  std::atomic<int32_t> modemErrorCount{0};

  // --- Port I/O block ---
  ModemState modem;  // the port, its buffers, the last response and the DLE event state

  // --- Window layout ---
  int32_t viewScale = 0;
  PageViewState pageView;  // the page bitmaps and the published view
  int32_t samplesPerPoint = 0;  // of the signal display, changed by "+" and "-"
  // Scroll positions and page geometry of the page windows go here; the placement itself is
  // the X, Y, dX, dY, tX, tY, tdX, tdY settings.

  // --- Log ---
  LogState log;

  // --- Debug window flags ---
  std::atomic<int32_t> debugOpen{0}, debugRefresh{0};

  // --- Job bookkeeping ---
  EngineJobBlock job;  // main thread only; the line thread works on its own copy
  std::atomic<int32_t> startCommand{0};
  std::atomic<uint32_t> jobStartTick{0};  // engine ticks when the line thread began its job
  std::atomic<int32_t> connectCountdown{0};  // ticks while dialling
  std::atomic<int32_t> fileChosen{0};     // the status window chose the file to send
  std::atomic<int32_t> scheduleOn{0};  // the scheduler switch
  int32_t scheduleOnAtJobStart = 0;
  std::atomic<uint32_t> scheduleNextJobTime{0};  // shown by the status window; 0 = not known
  ScheduleLineState scheduleJob;  // the scheduled job the line runs
  std::atomic<int32_t> missedCall{0};
  std::atomic<int32_t> answered{0};

  // --- Session ---
  SessionState session;  // cleared and restored before each job (ResetSessionState)
  fax::FaxSessionParams faxSession;
  fax::FaxPageCounters faxPageCounters;
  std::shared_ptr<fax::PagePreload> pagePreload;  // the page preload of the document being sent
  SessionLogState sessionLog;  // what the session's log book record is made of

  // --- Voice session ---
  int32_t voiceRecDirectInUse = 0, voicePlayDirectInUse = 0;
  std::atomic<int32_t> voiceStateWord{0};  // nonzero while the line works with voice
  std::atomic<int32_t> handsetInUse{0};
  std::atomic<int32_t> conferenceState{0};
  std::array<int32_t, 3> voiceModeValues{};  // working values of the voice code
  voice::ScriptState* script = nullptr;  // the answering script of the session, while one runs
  // The rest of the voice session state goes here.

  // --- Waiting state, rings and caller ID ---
  std::atomic<int32_t> waitingFlag{0};  // 0 not waiting, 2 preparing, 1 the modem waits for a ring
  std::atomic<int32_t> ringCount{0};    // rings counted in the current call
  std::atomic<int32_t> ringsToAnswer{0};  // for the current call
  std::atomic<int32_t> expectedRings{0};  // for the ring type in force
  std::atomic<int32_t> callRingType{0};   // distinctive ring type of the current call, 0..4
  std::atomic<int32_t> ringGapCountdown{0};
  std::atomic<int32_t> callerIdWindowRequest{0};  // 0 none, else 1 + the window mode
  CallerIdInfo callerId;  // under textsLock
  std::atomic<int32_t> heldCallMarker{0};  // a telephony call is held while rings are counted
  std::atomic<int32_t> tapiCallHeld{0};    // a telephony call handle is held

  // --- Memory-modem job ---
  int32_t usrSubCommand = 0;
  int32_t closeAfterUsrJob = 0;
  std::atomic<int32_t> usrCloseJobDone{0};  // the memory-modem job of the engine's stop has run

  // --- Modem ---
  int32_t enableFaxClass = 0;  // the fax classes modem detection found
  AppliedModemValues applied;   // what the line's modem was last set up with
  std::array<std::string, 5> modemIdTexts;  // cached identification answers; under textsLock

  // --- Current file and texts ---
  std::string messageFilePath;  // full path of the next received message
  std::string currentFile;
  std::string statusText;  // the phase shown for the line; under textsLock
  // Touch-tone keys a command text gave the line for its call, and when; under textsLock.
  std::string givenKeys;
  uint32_t givenKeysMs = 0;
  std::mutex textsLock;    // the texts the line thread and the main thread both touch

  // --- Settings ---
  LineSettings settings;
  std::mutex settingsLock;
  std::atomic<bool> settingsReadFromMemory{false};  // the fast reader has read this line's file once
};

// One value of the line's settings, read under their lock.
template <class Read>
auto ReadSetting(LineContext* ctx, Read read) {
  std::lock_guard lock(ctx->settingsLock);
  return read(ctx->settings);
}

// The phase text shown for the line, set and read from any thread.
void SetStatusText(LineContext* ctx, std::string_view text);
std::string StatusText(LineContext* ctx);
// Keys given to the line as if its caller had typed them (0-9, A-D, * and #; others are dropped).
void GiveDtmfKeys(LineContext* ctx, const std::string& keys);
// The keys given and not yet taken by the call; keys left untaken for 9 s are forgotten, as the
// keys a caller types are.
std::string TakeGivenDtmfKeys(LineContext* ctx);

constexpr int kCommandWaitForCalls = 56;
constexpr int kCommandApplySettings = 55;
