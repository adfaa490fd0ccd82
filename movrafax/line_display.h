// The fax machine's display of the current line: what each display element shows, computed on
// every tick from the line's shared record and the line's display record, with the reactions to
// a new line mode or status code, the error paper, the prompts, the blinking Start and Stop keys
// and the redial countdown. The window paints this state; tests read it without a window.
#pragma once

#include <stdint.h>

#include <string>

#include "movrafax/engine_events.h"

struct LineRecord;

namespace movrafax {

// Glyphs of a key's picture.
inline constexpr int kKeyNormal = 0;
inline constexpr int kKeyDisabled = 1;
inline constexpr int kKeyPressed = 2;
inline constexpr int kKeyLit = 3;

// The Start or Stop key blinks: its picture changes every this many ticks.
inline constexpr int kBlinkTicks = 7;
// The error paper grows by this much per step of its 5 ms timer.
inline constexpr int kPaperStep = 4;
// The Stop key stops blinking by itself this long after the line became ready to break.
inline constexpr double kStopBlinkSeconds = 180;

struct TFaceState {
  std::string Line1, Line2, Line3;
  std::string Online;  // the session time or the redial countdown, "n:ss" or "h:nn:ss"
  std::string Speed, Pages, Lines, ECMBlocks;
  std::string NewMes, AllMes, CurMes;
  std::string Message;  // lbMessage: the prompt
  bool MessageVisible = false;
  bool ImgSpeed = false, ImgTimer = false, ImgECM = false, ImgFine = false, ImgPoll = false, ImgPages = false,
       ImgLines = false, ImgRing = false;
  bool Line2HandCursor = false;
  bool OscPanelVisible = false;
  // The error paper: its text, and its height while it slides out (0: hidden).
  std::string ErrorText;
  bool ErrorShown = false;
  int PaperHeight = 0;
  bool ErrorLabelVisible = false;
  // Keys.
  int StartGlyph = kKeyNormal, StopGlyph = kKeyNormal;
  bool StartEnabled = true, StopEnabled = false;
  bool StartBlinks = false, StopBlinks = false;
  std::string StartHint, StopHint;
  bool KeypadEnabled = true;
  bool HandsetUp = false;
  bool SessionIndicators = false;
};

// The voice record and play dialog while it is open, as the line's reactions reach it.
class TVoiceDialogLink {
 public:
  virtual ~TVoiceDialogLink() = default;
  virtual void ShowPreparing() = 0;                              // status 100
  virtual void ModemPlayStarted() = 0;                           // status 110
  virtual void ModemRecordStarted(const std::string& file) = 0;  // status 210, the record's file
  virtual void ShowLineError(const std::string& text) = 0;
  virtual void LineModeEnded() = 0;  // the line's mode returned to 0
  virtual bool ModemPlaying() const = 0;  // the engine plays a file for it
  virtual void SetPlayingState(bool on) = 0;
};

// The session time of the display: "n:ss", from one hour "h:nn:ss" (hours above 23 count as 23).
std::string FormatSessionTime(int64_t seconds);

class TLineDisplay : public TEngineEventDisplay {
 public:
  TLineDisplay();
  // The idle keys' hints and the date, in the language now open.
  void ShowLanguageTexts();

  // The full height of the error paper (from the skin).
  void SetPaperFullHeight(int height) { paperFullHeight_ = height; }
  int PaperFullHeight() const { return paperFullHeight_; }
  // Start-up runs: the initialisation sound is not played.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  // The window closes: line mode 4 (no engine) shows nothing.
  void SetClosing(bool closing) { closing_ = closing; }

  // One tick of the current line: mode and status reactions, counters, the remote party, the
  // session time, the timed clear and, every kBlinkTicks ticks, the blinking keys.
  void Tick(uint32_t tickNumber, double now);
  // Everything shown again from the record (after the line changed or a resize).
  void RequestFullRefresh();

  // One step of the error paper's timer; false when it has stopped.
  bool StepPaper();

  // The prompts: 0 and 1 the Stop prompts (break, speakerphone), 2 and 3 the Start prompts (send,
  // receive).
  static std::string PromptText(int kind);
  void ShowStopPrompt(int kind, double now);
  void EndStopBlinking();
  void EndStartBlinking();
  // ClearSessionDisplay: `keep` keeps the session time.
  void ClearSessionDisplay(int line, bool keep);

  // TEngineEventDisplay
  void ShowLineError(const std::string& text, bool tallPaper) override;
  void ClearErrorDisplay() override;
  void ShowRedialCountdown(int remainingSeconds) override;
  void ShowMessageCounters() override;
  void ShowSessionDone() override;
  void PlaySound(int sound) override;
  void FlashTaskBar() override { flashRequested_ = true; }

  bool TakeFlashRequest() {
    const bool requested = flashRequested_;
    flashRequested_ = false;
    return requested;
  }
  // The open voice dialog (null while none is open).
  void SetVoiceDialog(TVoiceDialogLink* dialog) { voiceDialog_ = dialog; }
  const TFaceState& State() const { return state_; }
  TFaceState& MutableState() { return state_; }

 private:
  void ModeReaction(int line, int32_t mode, double now);
  void StatusReaction(int line, int32_t status, double now);
  void SessionStart();
  void FaxCounters(int line);
  void ShowSessionPictures(const LineRecord& record);

  TFaceState state_;
  int paperFullHeight_ = 120;
  bool quiet_ = false;
  bool closing_ = false;
  bool sendSession_ = false;
  std::string doneText_;  // the line that closes a session that ended well, kept until the display clears
  bool flashRequested_ = false;
  bool fullRefresh_ = true;
  double sessionTimerStart_ = 0;  // 0: no session timer of our own (voice)
  int32_t lastPageShown_ = -1;
  TVoiceDialogLink* voiceDialog_ = nullptr;
};

}  // namespace movrafax
