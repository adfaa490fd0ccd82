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

#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/line_settings.h"
#include "kxdrv32/fax/fax_session_params.h"
#include "platform/lock/named_mutex.h"

struct LineRecord;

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

using WindowId = uint32_t;  // a message-layer window id; 0 = none

struct LineContext {
  // --- Identity and requests ---
  int32_t lineNumber = 0;  // 1..32; 0 for the main context of a multi-line engine
  std::atomic<int32_t> lineThreadId{0};
  std::atomic<int32_t> requestWord{kRequestNone};
  std::atomic<int32_t> softStop{0};
  std::atomic<int32_t> noAbort{0};
  std::atomic<int32_t> keepFlag{0};
  std::atomic<int32_t> noLogFlag{0};  // the /-l switch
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
  // The mapping that holds the record goes here.

  // --- Countdowns run by the line tick (ticks) ---
  std::atomic<int32_t> autoAnswerOffCountdown{0};
  std::atomic<int32_t> idleRestartCountdown{0};
  std::atomic<int32_t> postHangupWindow{0};
  std::atomic<int32_t> modemErrorCount{0};

  // --- Port I/O block ---
  // Queue sizes, the read state and the output buffers of the port layer go here.

  // --- Window layout ---
  int32_t viewScale = 0;
  // Scroll positions and page geometry of the page windows go here; the placement itself is
  // the X, Y, dX, dY, tX, tY, tdX, tdY settings.

  // --- Log ---
  LogState log;

  // --- Debug window flags ---
  std::atomic<int32_t> debugOpen{0}, debugRefresh{0};

  // --- Job bookkeeping ---
  // The job block of the command parser goes here.
  std::atomic<int32_t> startCommand{0};
  std::atomic<int32_t> scheduleOn{0};  // the scheduler switch
  int32_t scheduleOnAtJobStart = 0;
  std::atomic<uint32_t> scheduleNextJobTime{0};  // shown by the status window; 0 = not known
  std::atomic<int32_t> missedCall{0};
  std::atomic<int32_t> answered{0};

  // --- Fax session ---
  fax::FaxSessionParams faxSession;
  // FaxPageCounters, the session start time and tick go here.

  // --- Voice session ---
  int32_t voiceRecDirectInUse = 0, voicePlayDirectInUse = 0;
  std::array<int32_t, 3> voiceModeValues{};  // working values of the voice code
  // The rest of the voice session state goes here.

  // --- Waiting state, rings and caller ID ---
  std::atomic<int32_t> waitingFlag{0};  // 0 not waiting, 2 preparing, 1 the modem waits for a ring
  std::atomic<int32_t> ringCount{0};    // rings counted in the current call
  std::atomic<int32_t> ringsToAnswer{0};  // for the current call
  std::atomic<int32_t> expectedRings{0};  // for the ring type in force
  std::atomic<int32_t> callRingType{0};   // distinctive ring type of the current call, 0..4
  std::atomic<int32_t> ringGapCountdown{0};
  std::atomic<int32_t> callerIdWindowRequest{0};  // 0 none, else 1 + the window mode
  // CallerIdInfo (number, name, message, phonebook record, window text) goes here.

  // --- Memory-modem job ---
  int32_t usrSubCommand = 0;
  int32_t closeAfterUsrJob = 0;

  // --- Modem ---
  int32_t enableFaxClass = 0;  // the fax classes modem detection found
  // Modem name texts and the values last applied go here.

  // --- Current file and texts ---
  std::string messageFilePath;  // full path of the next received message
  std::string currentFile;
  // Status texts, the phase text and the session texts of the log record go here.

  // --- Settings ---
  LineSettings settings;
  std::mutex settingsLock;
  std::atomic<bool> settingsReadFromMemory{false};  // the fast reader has read this line's file once
};

// Makes the contexts at start-up for gEngine.lineSlots and the line mask in force. Returns 0, or 1
// when memory ran out.
int AllocLineContexts();
// Frees every context and clears the table. Returns 0.
int FreeLineContexts();
// Applies the current LinesMask (contexts for added lines, a stop for removed ones) and then the
// given context's settings. Returns 0.
int CreateLineContexts(LineContext* ctx);

// What CreateLineContexts needs of the line window and the line record for a line added while the
// engine runs. Set by the engine shell; while unset an added line gets its context and settings but
// no window.
struct LineSetupCalls {
  int (*allocLineBuffers)(LineContext* ctx) = nullptr;           // 0 = done
  int (*openLineRecord)(LineContext* ctx, int create) = nullptr;  // 0 = done
  void (*createLineWindow)(LineContext* ctx, int showCommand) = nullptr;
  void (*postCommand)(LineContext* ctx, int command) = nullptr;   // WM_COMMAND to the line window
};
extern LineSetupCalls gLineSetup;

constexpr int kCommandWaitForCalls = 56;
constexpr int kCommandApplySettings = 55;
