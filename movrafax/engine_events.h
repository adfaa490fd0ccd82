// What the main window does with the notices that reach it: the engine's end-of-session events
// (result text, error display, automatic redial, the close after a job), the engine's note that
// it changed an answer setting, the requests of the sibling programs, and the redial step the
// tick runs for each line. The window implements the display side; tests give a recorder.
#pragma once

#include <stdint.h>

#include <string>

namespace movrafax {

// Window messages of the main window (WM_USER + n).
inline constexpr uint32_t WM_HANDOVER = 0x400;
inline constexpr uint32_t WM_RUN_SWITCH_FILE = 0x401;
inline constexpr uint32_t WM_ENGINE_EVENT = 0x40A;
inline constexpr uint32_t WM_ENGINE_SETTING_CHANGED = 0x40B;
inline constexpr uint32_t WM_SEND_REQUEST = 0x415;
inline constexpr uint32_t WM_RELOAD_TREE = 0x416;
inline constexpr uint32_t WM_REFRESH_COUNTERS = 0x417;
inline constexpr uint32_t WM_SERVICE_LISTS_CHANGED = 0x418;
inline constexpr uint32_t WM_DIAL_REQUEST = 0x419;
inline constexpr uint32_t WM_SEND_DIALOG_STEP = 0x41A;
inline constexpr uint32_t WM_VOICE_DEVICE_CHANGED = 0x424;
inline constexpr uint32_t WM_MANAGER_CLOSED = 0x428;
inline constexpr uint32_t WM_LOGBOOK_REFRESH = 0x41F;
inline constexpr uint32_t WM_OPEN_SEND_DIALOG = 0x43C;
inline constexpr uint32_t WM_SET_BACKGROUND_COLOR = 0x421;
// The send window's Dial (wParam 0) and Stop-dial (wParam 1) keys.
inline constexpr uint32_t WM_WIZARD_DIAL_KEY = 0x43F;

// Posts `message` (lParam 0) to the main windows of the log book viewer, the phonebook, the message
// manager, the schedule program and the script editor; WM_CLOSE only when [History] CloseAllAppl
// asks for it. The number of windows posted to.
int PostToSiblingWindows(uint32_t message, uint64_t wParam);

// The event codes after which a send is dialled again; 18 only while the line is not armed.
bool IsRedialCode(uint32_t code, bool armed);

// The display side of the events.
class TEngineEventDisplay {
 public:
  virtual ~TEngineEventDisplay() = default;
  virtual void ShowLineError(const std::string& text, bool tallPaper) = 0;
  virtual void ClearErrorDisplay() = 0;
  // The redial countdown of the current line; a negative value hides it.
  virtual void ShowRedialCountdown(int remainingSeconds) = 0;
  // The message counters were re-read (MessageCounters, line_helpers.h).
  virtual void ShowMessageCounters() = 0;
  // The current line's session ended well.
  virtual void ShowSessionDone() {}
  virtual void PlaySound(int sound) = 0;
  // The application is not active: its task-bar entry asks for attention.
  virtual void FlashTaskBar() = 0;
};

// Requests the events leave for the tick, and the switches' flags they read.
struct TEventRequests {
  bool CloseRequested = false;
  bool ShutDownAfterJob = false;    // set when a printed job started the program ([Send] AutoShutDown)
  bool DocumentToPrintFirst = false;
  bool ExitAfterSession = false;    // command-line switches
  bool AutoAnswerSwitch = false;
  bool SendWizardOpen = false;
  bool SettingsDialogOpen = false;
  bool SendWizardRequested = false;  // the tick opens the send wizard
  bool DocumentPrepared = false;
  bool AddressFromPhonebook = false;
  int32_t PageToSend = 0;
};
extern TEventRequests EventRequests;

// The engine's event: `code` the session result, `lineParam` the line it ran on (0: line 1).
// `source` names the caller in the trail of a stopped recording. False when the line is not one
// of ours.
bool HandleEngineEvent(uint32_t code, int64_t lineParam, const std::string& source, TEngineEventDisplay& display);

// The engine wrote [Voice<n>] AnswRepl (kind 1) or [Receive<n>] AutoReceive (kind 2) itself.
// True when the current line's automatic answering display must be refreshed.
bool HandleEngineSettingChanged(uint64_t kind, int64_t lineParam);

// A sibling program asks for a send: kind 0 from the phonebook (the recipient in [History]),
// 1 with a document ([History] LastFileName); `page` the page to send, 0 all.
void HandleSendRequest(uint64_t kind, int64_t page);
// [History] LastFileName becomes the document to send.
void TakeLastFileName();

// "KXChangeNewAttrMesEnd": a log record's new mark was rewritten (bit 0 new, bit 1 a voice file).
// True when the counters were refreshed or changed.
bool HandleNewMarkChanged(uint64_t bits, TEngineEventDisplay& display);

// One redial step of a line whose redial waits; `now` in seconds of the day count (kx::Now()).
void RedialStep(int line, double now, TEngineEventDisplay& display);

// The seconds a redial waits after a failed attempt (at least the minimum interval).
int32_t RedialWaitSeconds();

}  // namespace movrafax
