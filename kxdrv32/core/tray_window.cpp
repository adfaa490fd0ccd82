/*
 * Runs the engine's tray: TrayWndProc receives timer ticks, close requests, power events, menu
 * commands and mouse clicks and hands each to its function here. BuildTrayMenuModel turns the
 * entry table and the lines' states into a menu, and TrayMenuCommand takes the chosen id apart
 * again and posts the command to the line's window. Closing goes in rounds: the tray asks the line
 * windows to close and is destroyed only when none is left, after which TrayDestroyed shuts the
 * engine down. Drawing is left to the optional calls in gDesktop.
 */
#include "kxdrv32/core/tray_window.h"

#include <array>
#include <cstdio>

#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_hooks.h"
#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_window.h"
#include "kxdrv32/core/ring_sound.h"
#include "kxdrv32/core/rules/email_tasks.h"
#include "kxdrv32/core/single_engine.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/language_tables.h"
#include "kxdrv32/core/settings/settings_file.h"
#include "kxdrv32/core/settings/settings_writers.h"
#include "platform/clock/clock.h"
#include "platform/msg/msg.h"

// The calls of the display layer. Any of them may be empty, so they are tested before use and the
// engine also runs without a display.
DesktopViewCalls gDesktop;

namespace {

using platform::WM_COMMAND;

// A command for one line is line * 256 + item id. Item ids must stay below 256, or they would be
// read as another line's command. WM_COMMAND keeps 16 bits, so lines up to 255 fit.
constexpr int kLineCommandBase = 256;
constexpr int kResumeHoldBackSeconds = 180;

TrayOwnerCalls gTrayOwner;

void StartChosenProgram(std::string_view program) {
  if (gTrayOwner.startProgram) gTrayOwner.startProgram(program);
}

// Flags of a menu entry.
constexpr int kNoBitmap = 3;        // bits 0-2: the item shows no picture and no check
constexpr int kVoiceOnly = 0x10;
constexpr int kGreyed = 0x20;
constexpr int kHidden = 0x40;

// An entry with id 0 is a separator. A non-null program makes the item start that program through
// the default branch of TrayMenuCommand, so such an item needs no case of its own.
struct TrayMenuEntry {
  int flags;
  int id;
  int textId;          // an engine text, or -1 for the literal
  const char* literal;
  const char* bitmap;
  const char* program;
};

// The menu shows the entries in this order. Flags add up: 0x13 is kVoiceOnly plus kNoBitmap, an
// item without picture or check that appears only when some line has voice.
constexpr std::array<TrayMenuEntry, 16> kTrayMenu = {{
    {1, kTrayShowEngine, -1, "MovraEngine", "KXDRV32Bitmap", nullptr},
    {3, kTrayCloseEngine, MSG_EXIT, nullptr, nullptr, nullptr},
    {1, 0, -1, nullptr, nullptr, nullptr},
    {1, kTrayMovraFax, -1, "MovraFax", "MOVRAFAXBitmap", "movrafax"},
    {1, kTrayPhoneDesk, cApplication2, nullptr, "PHONEDESKBitmap", "phonedesk"},
    {1, kTrayLogBook, cApplication1, nullptr, "LOGBOOKBitmap", "logbook"},
    {1, kTrayManager, cApplication3, nullptr, "KXMNGRBitmap", "kxmanager"},
    {1, kTraySchedule, cApplication4, nullptr, "SCHEDBitmap", "kxsched"},
    {0x11, kTrayScriptEditor, cApplication5, nullptr, "SCRIPTEDBitmap", "scripted"},
    {1, 0, -1, nullptr, nullptr, nullptr},
    {1, kTrayAutoAnswer, MSG_AutoAnswer, nullptr, "AAnswerBitmap", nullptr},
    {1, 0, -1, nullptr, nullptr, nullptr},
    {3, kTrayReceive, MSG_Start, nullptr, nullptr, nullptr},
    {0x13, kTrayAnswer, MSG_Answer, nullptr, nullptr, nullptr},
    {0x13, kTrayGoOnline, MSG_ONLINE, nullptr, nullptr, nullptr},
    {3, kTrayStop, MSG_Stop, nullptr, nullptr, nullptr},
}};

const TrayMenuEntry* EntryOf(int id) {
  for (const TrayMenuEntry& entry : kTrayMenu)
    if (entry.id == id) return &entry;
  return nullptr;
}

bool Served(int line) { return (static_cast<uint32_t>(gEngine.lineMask.load()) >> (line - 1)) & 1u; }

// The lines the tray acts on: the one line, or every served line with a context.
std::vector<LineContext*> TrayLines() {
  std::vector<LineContext*> lines;
  if (!IsMultiLine()) {
    if (LineContext* ctx = gEngine.contexts[1]) lines.push_back(ctx);
    return lines;
  }
  // Starts at 1 because index 0 holds the main context, which is not a line here.
  for (int line = 1; line <= gEngine.lineSlots; ++line)
    if (Served(line) && gEngine.contexts[line]) lines.push_back(gEngine.contexts[line]);
  return lines;
}

// A thread that is merely waiting does not count as busy, so the menu still offers receiving and
// answering on that line.
bool Busy(const LineContext* ctx) { return ctx->threadMode != 0 && ctx->waitingFlag == 0; }
bool AutoReceive(LineContext* ctx) {
  return ReadSetting(ctx, [](const LineSettings& s) { return s.autoReceive != 0; });
}

std::string EntryText(const TrayMenuEntry& entry) {
  if (entry.textId >= 0) return EngineText(static_cast<EngineTextId>(entry.textId));
  return entry.literal ? entry.literal : "";
}

std::string LineItemText(LineContext* ctx) {
  const int n = ctx->lineNumber;
  std::string name = ProfileString(SettingsFilePath(), "LineName", std::to_string(n), "", 127);
  char text[192];
  if (!name.empty()) {
    std::snprintf(text, sizeof text, "%d) %s", n, name.c_str());
  } else if (ctx->demo) {
    std::snprintf(text, sizeof text, "%d) -- Demo --", n);
  } else if (int port = ReadSetting(ctx, [](const LineSettings& s) { return s.comPort; }); port) {
    std::snprintf(text, sizeof text, "%d) COM%d", n, port);
  } else {
    std::string device = ReadSetting(ctx, [](const LineSettings& s) { return s.modemName; });
    std::snprintf(text, sizeof text, "%d) %s", n, device.c_str());
  }
  return text;
}

// The per-line items of a submenu; false for a line the item leaves out.
bool LineItem(int id, LineContext* ctx, TrayMenuItem* item) {
  item->id = ctx->lineNumber * kLineCommandBase + id;
  item->text = LineItemText(ctx);
  switch (id) {
    case kTrayAutoAnswer:
      item->greyed = ctx->demo != 0;
      item->checkable = true;
      item->checked = AutoReceive(ctx);
      return true;
    // Busy lines are left out, except in thread mode 6, where receiving stays on offer. The
    // one-line menu makes the same exception.
    case kTrayReceive: return !(Busy(ctx) && ctx->threadMode != 6);
    case kTrayGoOnline: return !Busy(ctx);
    // Tests the mode and not Busy, so a line that is only waiting can be stopped too.
    case kTrayStop: return ctx->threadMode != 0;
    default: return true;
  }
}

void ShowLineWindows(LineContext* only) {
  for (LineContext* ctx : TrayLines()) {
    if (only && ctx != only) continue;
    if (WindowId window = ctx->lineWindow) platform::SetForegroundWindow(window);
    if (gDesktop.lineFace) gDesktop.lineFace(ctx, kFaceShow, 0);
  }
}

// Only asks. The engine closes when kTrayCloseConfirmed reaches TrayMenuCommand; without a display
// nothing is asked and the engine keeps running.
void AskToCloseEngine() {
  if (!gDesktop.askToClose) {
    LogText(gEngine.contexts[0], "!! The close question cannot be shown without a display");
    return;
  }
  gDesktop.askToClose("MovraEngine", EngineText(WarningExit));
}

// Meant to run repeatedly during one shutdown. With two lines, the first call posts a close to
// both windows, a call after one has gone asks the other again, and the call that finds no line
// window destroys the tray. The closes are posted, not sent, so they are handled after this loop
// is done.
void StopAllLines(uint32_t tray) {
  bool asked = false;
  for (LineContext* ctx : TrayLines()) {
    if (!ctx->lineWindow) continue;
    FlushLog(ctx, kFlushRingOnly);
    platform::PostMessage(ctx->lineWindow, platform::WM_CLOSE, 0, 0);
    asked = true;
  }
  if (IsMultiLine()) {
    if (LineContext* mainContext = gEngine.contexts[0]) {
      FlushLog(mainContext, kFlushRingOnly);
      mainContext->requestWord = kRequestLineClosing;
      mainContext->keepFlag = 0;
    }
  }
  // Each line window comes back here once it is gone; the last one ends the engine.
  if (!asked) platform::DestroyWindow(tray);
}

// The order matters: the timer stops first so no engine step runs into the teardown, the logs are
// flushed before the line records are closed, and the quit message comes last, once nothing here
// needs the loop.
void TrayDestroyed(uint32_t tray) {
  platform::KillTimer(tray, kEngineTimerId);
  LineContext* mainContext = gEngine.contexts[0];
  EndEmailDelivery();
  FlushLog(mainContext, kFlushSessionEnd);
  FlushLog(mainContext, kFlushProgramStopped);
  TrayIcon(TrayIconAction::kDelete, kIconIdle, {});
  StopRingSound();
  if (gModemLayer.shutdownTapi) gModemLayer.shutdownTapi();
  CloseAllLineRecords();
  if (gModemLayer.freeEngineBuffers) gModemLayer.freeEngineBuffers();
  UnloadEngineLibraries();
  gEngine.trayWindow = 0;
  platform::PostQuitMessage(0);
}

void PowerEvent(uint64_t event) {
  LineContext* mainContext = gEngine.contexts[0];
  if (ReadSetting(mainContext, [](const LineSettings& s) { return s.fullProtocol != 0; })) {
    char text[48];
    std::snprintf(text, sizeof text, "WM_POWERBROADCAST %i", static_cast<int>(event));
    LogText(mainContext, text);
    FlushLog(mainContext, kFlushRingOnly);
  }
  // The schedule and the ring reset time are switched off for the sleep in memory; the resume
  // branch restores them by loading the settings again.
  if (event == platform::PBT_APMSUSPEND || event == platform::PBT_APMSTANDBY) {
    for (LineContext* ctx : TrayLines()) {
      SetScheduleOn(ctx, 0);
      std::lock_guard lock(ctx->settingsLock);
      ctx->settings.waitRingResetTime = 0;
    }
    gEngine.suspended = true;
    return;
  }
  const bool resume = event == platform::PBT_APMRESUMECRITICAL || event == platform::PBT_APMRESUMESUSPEND ||
                      event == platform::PBT_APMRESUMESTANDBY || event == platform::PBT_APMRESUMEAUTOMATIC;
  // Several resume events can follow one sleep. The first clears the flag, so the rest, and a
  // resume without a suspend before it, do nothing.
  if (!resume || !gEngine.suspended) return;
  gEngine.suspended = false;
  if (gSchedule.holdBack) gSchedule.holdBack(kResumeHoldBackSeconds);
  const uint32_t now = platform::EngineTickCount();
  for (LineContext* ctx : TrayLines()) {
    // A waiting line counts its time from the resume, so the sleep is not taken as waiting time.
    if (ctx->waitingFlag) ctx->jobStartTick = now;
    CreateLineContexts(ctx);
  }
  if (IsMultiLine()) CreateLineContexts(mainContext);
}

void IconCallback(int64_t mouse) {
  if (mouse == platform::WM_LBUTTONDOWN) {
    int32_t blink;
    {
      std::lock_guard lock(gEngine.settingsLock);
      blink = gEngine.settings.blinkIcon;
    }
    // Bit 1 of blinkIcon sends the click to the log book when there are new messages; bit 0
    // governs the blinking in ChooseTrayIcon. With a value of 1 the icon blinks but the click
    // still opens movrafax.
    StartChosenProgram(gEngine.newMessageFlag && (blink & 2) ? "logbook" : "movrafax");
    gEngine.newMessageFlag = 0;
  } else if (mouse == platform::WM_RBUTTONUP) {
    if (gDesktop.trayMenuOpen && gDesktop.trayMenuOpen()) {
      if (gDesktop.cancelTrayMenu) gDesktop.cancelTrayMenu();
    } else if (gDesktop.showTrayMenu) {
      gDesktop.showTrayMenu(BuildTrayMenuModel());
    }
  }
}

void MessageBoxNumber(int64_t number) {
  char text[32];
  // The longest value, -9223372036854775808, needs 20 characters and a terminator, so 32 bytes are
  // enough.
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(number));
  LogText(gEngine.contexts[0], std::string("Message: ") + text);
  if (gDesktop.messageBox) gDesktop.messageBox("MovraEngine", text);
}

}  // namespace

std::string TrayTip() {
  std::string tip(kEngineCaption);
  if (IsMultiLine()) {
    char text[128];
    std::snprintf(text, sizeof text, "%s (%d Lines)", tip.c_str(), gEngine.lineSlots);
    tip = text;
  }
  return tip;
}

void TrayIcon(TrayIconAction action, int icon, const std::string& tip) {
  // When notices go through the line record, the tray state in gEngine is left untouched as well.
  if (NoticesViaLineRecord()) return;
  if (action == TrayIconAction::kDelete) {
    if (gDesktop.deleteTrayIcon) gDesktop.deleteTrayIcon();
    gEngine.trayIcon = -1;
    return;
  }
  gEngine.trayIcon = icon;
  gEngine.trayTip = tip;
  // Without a view there is nothing to show, and nothing to add again later.
  gEngine.trayIconShown = gDesktop.showTrayIcon ? gDesktop.showTrayIcon(icon, tip) : 1;
}

// Depends on its arguments alone, so it can be tested without a window. kIconKeep tells the caller
// to leave the present icon as it is.
int ChooseTrayIcon(bool multiLine, std::span<const LineIconState> lines, uint32_t step, bool newMessages,
                   int32_t blinkIcon) {
  const int frame = static_cast<int>((step / 4) % 4);
  auto isFax = [](const LineIconState& line) { return line.mode == 3 || line.mode == 4; };
  const LineIconState* deciding = nullptr;
  bool anyWaiting = false;
  if (!multiLine) {
    if (lines.empty() || lines[0].mode == 0) return kIconKeep;
    // With one line, any working mode decides while it is not waiting; fax modes and mode 8 decide
    // even while waiting.
    if (!lines[0].waiting || isFax(lines[0]) || lines[0].mode == 8) deciding = &lines[0];
    anyWaiting = lines[0].waiting;
  } else {
    for (const LineIconState& line : lines) {
      if (line.mode != 0 && line.waiting) anyWaiting = true;
      // There is no break, so the last matching line wins: modes 4 and 8 at step 4 give
      // kIconVoice1. Unlike the one-line case, a waiting mode 8 does not decide, and neither does
      // mode 2.
      if (isFax(line) || ((line.mode == 1 || line.mode == 8) && !line.waiting)) deciding = &line;
    }
  }
  if (deciding) {
    // A multi-line engine shows the handset whatever the deciding line does.
    if (deciding->handset && (multiLine || isFax(*deciding))) return frame % 2 ? kIconHandset1 : kIconHandset0;
    if (isFax(*deciding)) return kIconFax0 + frame;
    if (deciding->mode == 8) return kIconVoice0 + frame;
    return kIconOther0 + frame;
  }
  if (!anyWaiting) return multiLine ? kIconIdle : kIconKeep;
  // Bit 3 changes every 8 steps, so the plain waiting icon takes turns with the new-message icon,
  // or with no change when blinking is off.
  if (step & 8) return kIconWaiting;
  if (newMessages && (blinkIcon & 1)) return kIconWaitingNew;
  return kIconKeep;
}

std::vector<TrayMenuItem> BuildTrayMenuModel() {
  const std::vector<LineContext*> lines = TrayLines();
  bool anyVoice = false;
  for (LineContext* ctx : lines) anyVoice = anyVoice || ctx->voiceFlag != 0;
  const bool perLine = lines.size() >= 2;
  std::vector<TrayMenuItem> menu;
  for (const TrayMenuEntry& entry : kTrayMenu) {
    if (entry.flags & kHidden) continue;
    if ((entry.flags & kVoiceOnly) && !anyVoice) continue;
    TrayMenuItem item;
    item.id = entry.id;
    item.text = entry.id ? EntryText(entry) : std::string();
    item.bitmap = entry.bitmap ? entry.bitmap : "";
    // Items with a picture start as checked, items with kNoBitmap have no check at all. Auto
    // answer gets its real state later, from the line's setting.
    item.checkable = (entry.flags & 7) != kNoBitmap;
    item.checked = item.checkable;
    item.greyed = (entry.flags & kGreyed) != 0;
    const bool lineEntry = entry.id == kTrayShowEngine || entry.id == kTrayAutoAnswer || entry.id == kTrayReceive ||
                           entry.id == kTrayAnswer || entry.id == kTrayGoOnline || entry.id == kTrayStop;
    if (perLine && lineEntry) {
      for (LineContext* ctx : lines) {
        TrayMenuItem sub;
        if (LineItem(entry.id, ctx, &sub)) item.submenu.push_back(std::move(sub));
      }
    } else if (!perLine && !lines.empty()) {
      LineContext* ctx = lines[0];
      const bool busy = Busy(ctx);
      if (busy && ((entry.id == kTrayReceive && ctx->threadMode != 6) || entry.id == kTrayAnswer ||
                   entry.id == kTrayGoOnline))
        item.greyed = true;
      if (entry.id == kTrayStop && ctx->threadMode == 0) item.greyed = true;
      if (entry.id == kTrayAutoAnswer) item.checked = AutoReceive(ctx);
    }
    menu.push_back(std::move(item));
  }
  return menu;
}

void TrayMenuCommand(int id) {
  LineContext* ctx = gEngine.contexts[0];
  if (id >= kLineCommandBase) {
    ctx = ContextOfLine(id / kLineCommandBase);
    if (!ctx) return;
    id %= kLineCommandBase;
  }
  const bool mainCommand = ctx == gEngine.contexts[0];
  auto post = [ctx](int command) {
    platform::PostMessage(ctx->lineWindow, WM_COMMAND, static_cast<uint64_t>(command), 0);
  };
  switch (id) {
    case kTrayShowEngine: ShowLineWindows(mainCommand && IsMultiLine() ? nullptr : ctx); break;
    case kTrayAutoAnswer:
      {
        std::lock_guard lock(ctx->settingsLock);
        ctx->settings.autoReceive = ctx->settings.autoReceive ? 0 : 1;
      }
      SaveAutoReceive(ctx);
      break;
    case kTrayReceive: post(kCmdReceiveNow); break;
    case kTrayAnswer:
      // Set before the post, so the line window finds the request when the command arrives.
      ctx->answerRequest = kAnswerRequested;
      post(kCmdAnswer);
      break;
    case kTrayStop: post(kCmdStop); break;
    case kTrayGoOnline: post(kCmdGoOnline); break;
    case kTrayCloseEngine:
      if (mainCommand) AskToCloseEngine();
      break;
    case kTrayCloseConfirmed:
      gEngine.restartFlag = 0;
      // Goes through the tray's own WM_CLOSE, so a confirmed exit takes the same round over the
      // line windows as any other close.
      platform::PostMessage(gEngine.trayWindow, platform::WM_CLOSE, 0, 0);
      break;
    default:
      if (const TrayMenuEntry* entry = EntryOf(id); entry && entry->program) StartChosenProgram(entry->program);
      break;
  }
}

int64_t TrayWndProc(uint32_t window, uint32_t message, uint64_t wParam, int64_t lParam) {
  // A value of 0 means no such message is set; without the second test, message 0 would then stop
  // the engine.
  if (message == gEngine.closeAllMessage && message != 0) {
    StopAllLines(window);
    return 0;
  }
  switch (message) {
    case platform::WM_TIMER:
      if (gTrayOwner.timerTick) gTrayOwner.timerTick();
      return 0;
    case platform::WM_CLOSE: StopAllLines(window); return 0;
    case platform::WM_DESTROY:
      // Only the registered tray shuts the engine down. A window whose timer failed in
      // CreateTrayWindow is not registered yet and just goes away.
      if (window == gEngine.trayWindow) TrayDestroyed(window);
      return 0;
    case WM_COMMAND: TrayMenuCommand(static_cast<int>(wParam & 0xFFFF)); return 0;
    case platform::WM_POWERBROADCAST: PowerEvent(wParam); return 0;
    // Messages carry numbers only: the box shows the number, never a text from another process.
    case WM_TRAY_MESSAGE_BOX: MessageBoxNumber(lParam); return 0;
    case WM_TRAY_NOTIFY: IconCallback(lParam); return 0;
    default: return platform::DefWindowProc(window, message, wParam, lParam);
  }
}

bool CreateTrayWindow(LineContext* mainContext, const TrayOwnerCalls& owner) {
  uint32_t window = platform::CreateWindow(kTrayWindowClass, kTrayWindowCaption, &TrayWndProc);
  if (!window) return false;
  platform::SetWindowUserData(window, mainContext);
  // Without the timer no engine step would ever run, so creation fails as a whole. gTrayOwner and
  // gEngine.trayWindow are set after this point, and a failed attempt leaves both as they were.
  if (!platform::SetTimer(window, kEngineTimerId, kEngineTimerMs)) {
    platform::DestroyWindow(window);
    return false;
  }
  gTrayOwner = owner;
  gEngine.trayWindow = window;
  return true;
}
