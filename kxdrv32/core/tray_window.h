// The tray window: the engine's hidden window of class MovraFaxDrvTray. It owns the 55 ms timer
// that keeps the run loop turning, the tray icon with its animation and menu, the reaction to
// standby and resume, and the orderly stop: every stop request ends here.
//
// The window itself is a message endpoint in every mode. What a user sees of it (the icon, the
// menu, message boxes) is drawn by the desktop view, which exists only on a desktop with a
// display; without one the engine shows nothing and logs what it would have shown.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared_records/tray_icon_ids.h"

struct LineContext;

inline constexpr std::string_view kTrayWindowClass = "MovraFaxDrvTray";
inline constexpr std::string_view kTrayWindowCaption = "MovraFax Tray";
constexpr uint32_t WM_TRAY_MESSAGE_BOX = 0x400 + 9;
constexpr uint32_t WM_TRAY_NOTIFY = 0x400 + 14;  // icon call-back: lParam is the mouse message
constexpr uint32_t kEngineTimerId = 1;
constexpr uint32_t kEngineTimerMs = 55;

// Menu command ids; a line's own command is line * 256 + id.
enum TrayCommand : int {
  kTrayShowEngine = 80,     // P
  kTrayMovraFax = 81,       // Q
  kTrayLogBook = 82,        // R
  kTrayPhoneDesk = 83,      // S
  kTrayManager = 84,        // T
  kTraySchedule = 85,       // U
  kTrayScriptEditor = 86,   // V
  kTrayAutoAnswer = 87,     // W
  kTrayReceive = 88,        // X
  kTrayAnswer = 89,         // Y
  kTrayStop = 90,           // Z
  kTrayCloseEngine = 91,    // [
  kTrayGoOnline = 92,       // backslash
  kTrayCloseConfirmed = 0x7F00,  // the close question was answered with OK
};

struct TrayMenuItem {
  int id = 0;
  std::string text;    // empty: a separator
  std::string bitmap;  // resource name of its picture, empty for none
  bool checkable = false, checked = false, greyed = false;
  std::vector<TrayMenuItem> submenu;
};

// What the desktop view does for the engine; set by the desktop part of the program.
struct DesktopViewCalls {
  bool (*showTrayIcon)(int icon, const std::string& tip) = nullptr;  // add or change; true when shown
  void (*deleteTrayIcon)() = nullptr;
  // Shows the menu at the cursor; the choice comes back as WM_COMMAND to the tray window.
  void (*showTrayMenu)(const std::vector<TrayMenuItem>& menu) = nullptr;
  bool (*trayMenuOpen)() = nullptr;
  void (*cancelTrayMenu)() = nullptr;
  void (*messageBox)(const std::string& caption, const std::string& text) = nullptr;
  // Asks OK or Cancel; OK posts WM_COMMAND kTrayCloseConfirmed to the tray window.
  void (*askToClose)(const std::string& caption, const std::string& text) = nullptr;
  // True while every key of the triple (virtual-key codes) is held down.
  bool (*keysDown)(const int32_t keys[3]) = nullptr;
  // Runs the window messages until the quit message and returns its code.
  int (*runLoop)() = nullptr;
  // The face of a line window (status panel, page face, debug window): see LineFaceRequest.
  void (*lineFace)(LineContext* ctx, int request, int64_t arg) = nullptr;
};

// What the line window asks of its face.
enum LineFaceRequest : int {
  kFaceShow,         // show the line's window with its status panel and page face
  kFaceRepaint,      // the page face paints the lines drawn (arg 1: scroll to the newest)
  kFaceDebugWindow,  // open or close the debug window
  kFaceChooseFile,   // choose the file to send
  kFaceClose,        // the line window ends: its face goes
};
extern DesktopViewCalls gDesktop;

// What the tray window posts to the run loop that owns it: each tick of its timer, and the program
// the user chose from the icon or the menu. An unset call drops what it would have carried.
struct TrayOwnerCalls {
  void (*timerTick)() = nullptr;
  void (*startProgram)(std::string_view program) = nullptr;
};

// Creates the tray window with its timer, reporting to `owner`. False when the window or the timer
// cannot be had.
bool CreateTrayWindow(LineContext* mainContext, const TrayOwnerCalls& owner = {});
int64_t TrayWndProc(uint32_t window, uint32_t message, uint64_t wParam, int64_t lParam);

// Adds, changes or removes the tray icon, unless the controller shows the engine instead.
enum class TrayIconAction { kAdd, kModify, kDelete };
void TrayIcon(TrayIconAction action, int icon, const std::string& tip);
// "MovraEngine", or "MovraEngine (N Lines)" in a multi-line engine.
std::string TrayTip();

// The menu as it stands for the lines now.
std::vector<TrayMenuItem> BuildTrayMenuModel();
void TrayMenuCommand(int id);

// The icon the animation shows for the lines' states at this step.
struct LineIconState {
  int32_t mode = 0;  // thread mode
  bool waiting = false;
  bool handset = false;
};
int ChooseTrayIcon(bool multiLine, std::span<const LineIconState> lines, uint32_t step, bool newMessages,
                   int32_t blinkIcon);
