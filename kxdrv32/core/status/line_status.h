// What the line's status window shows, worked out from the line's state without any window: the
// caption (also the tray tip of a one-line engine), the fields of the status panel, the buttons'
// states and hints, the scale list, and what becomes of a file the user drops on the window.
// The desktop's status window asks for these on every engine tick while it is shown.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct LineContext;

// Controls of the status panel.
enum StatusControl : int {
  kCtlExit = 101,
  kCtlChooseFile = 102,
  kCtlSend = 103,
  kCtlReceive = 104,
  kCtlScale = 110,
  kCtlResolution = 106,
  kCtlSpeed = 107,
  kCtlPage = 113,
  kCtlGrey = 118,
  kCtlOpenFile = 120,
  kCtlDebug = 121,
  kCtlPhase = 122,
  kCtlPlay = 132,
  kCtlRecord = 133,
  kCtlHandset = 134,
};

// Button looks.
enum ButtonState : int { kButtonNormal = 1, kButtonDisabled = 2, kButtonActive = 3 };

// The default hint of a control; empty for one without.
std::string_view StatusControlHint(int control);

// The scale list and its scales, in order.
constexpr std::array<std::string_view, 8> kScaleListTexts = {" 1:3", " 1:4", " 1:5", " 1:6", " 1:8", "1:16", "1:24", "1:32"};
constexpr std::array<int32_t, 8> kScaleListScales = {3, 4, 5, 6, 8, 16, 24, 32};

// The line's state as the status window shows it.
struct StatusInputs {
  bool multiLine = false;
  int32_t lineNumber = 0;
  int32_t comPort = 0;        // 0 when not known
  bool portInCaption = false; // the engine was started with a nonzero /p
  bool waiting = false;       // the line waits for a call
  int32_t lineState = 0;      // the line record's mode: 2 sending, 3 receiving
  int32_t resultCode = 0;     // of the session
  int32_t resolution = 0;     // the session's resolution code
  int32_t speed = 0;          // bit/s
  bool ecm = false;
  int32_t page = 0;
  std::string document;       // the line's current document (UTF-8)
  std::string phase;          // the phase of the exchange
};

struct StatusTexts {
  std::string caption;
  std::string phase, resolution, speed, page;  // fields 122, 106, 107, 113
  bool portBusy = false;
};

StatusTexts ComposeStatusTexts(const StatusInputs& in);
// The inputs of the line now: its record, session and settings.
StatusInputs ReadStatusInputs(LineContext* ctx);

// The buttons of a busy line (SetDialogButtons flags: 4 playing, 8 recording, 0x1000 keep the
// send and receive buttons) and of an idle one.
struct StatusButtons {
  int32_t flags = 0;
  // By control: the look, enabled, hint.
  struct Button {
    int control;
    int state;
    bool enabled;
    std::string hint;
  };
  std::array<Button, 7> buttons{};
  const Button* Find(int control) const;
};
StatusButtons DialogButtons(int32_t flags);
StatusButtons IdleDialogButtons();

// What a file dropped on the status window becomes: a document of the suite is the line's current
// document; anything else is printed on the fax printer.
enum class DroppedFile { kCurrentDocument, kPrintToFaxPrinter };
DroppedFile ClassifyDroppedFile(std::string_view path);
