/*
 * Carries the engine process from its command line to its exit code. WinMain settles service mode,
 * folders, access and start settings, then runs as the service, passes the command to an engine
 * already running, or goes on to RunEngine. That fills the call tables, allocates the line
 * contexts, checks for another engine, opens libraries, tray and line windows through InitEngine,
 * posts the first command and enters the message loop. From then on EngineLoopStep turns the clock
 * into EngineTick calls, which serve each line and then the engine-wide work. State lives in
 * gEngine and the line contexts, and jobs reach a line as commands posted to its window, so
 * windows come before commands.
 */
#include "kxdrv32/core/schedule/schedule_engine.h"
#include "kxdrv32/core/run_loop.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_hooks.h"
#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/line_window.h"
#include "kxdrv32/core/modem/modem_init.h"
#include "kxdrv32/core/modem/tapi_line.h"
#include "kxdrv32/core/ring_sound.h"
#include "kxdrv32/core/rules/email_tasks.h"
#include "kxdrv32/core/session/interrupted_receptions.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/session/thread_exceptions.h"
#include "kxdrv32/core/single_engine.h"
#include "kxdrv32/core/tray_window.h"
#include "kxdrv32/voice/line_modes.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/file_helpers.h"
#include "kxdrv32/core/settings/language_tables.h"
#include "kxdrv32/core/settings/message_names.h"
#include "kxdrv32/core/settings/settings_writers.h"
#include "kxdrv32/fax/demo_line_session.h"
#include "kxdrv32/fax/line_fax_session.h"
#include "kxdrv32/fax/port_relay.h"
#include "platform/binder/binder.h"
#include "platform/clock/clock.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_access.h"
#include "platform/paths/data_folders.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/shm/shared_memory.h"

// InstallShellCalls fills closePortAndLine and injectDtmfKeys. The members startEngineTapi,
// releaseHeldCall and allocEngineBuffers may stay null: each is tested before its call here, and
// its step is then skipped.
ModemLayerCalls gModemLayer;
SessionResetCalls gSessionReset;
ScheduleCalls gSchedule;
ServiceCalls gService;
// Null when the engine has no desktop view. WinMain sets gEngine.desktopView only if this call
// returns true, and ShowCallerIdWindow opens no window of its own without that flag.
bool (*gStartDesktopView)() = nullptr;

namespace {

using platform::WM_COMMAND;

constexpr int kCommandLineMax = 511;
// WinMain compares this with the whole command line, so the pause applies only when the switch
// stands alone. InstallShellCalls spells the same text out in its restart call; the two must stay
// equal.
constexpr std::string_view kRestartSwitch = "/&restart";
constexpr int kRestartPauseMs = 3000;
// The three tick values are in units of platform::EngineTickCount. kHotKeyPauseSteps counts
// EngineTick calls instead; a step covers at least 2 ticks, so 36 steps last 72 ticks or more.
constexpr int32_t kStopCountdownTicks = 5400;
constexpr int32_t kIdleRestartTicks = 1620;
constexpr int32_t kIdleWaitTicks = 540;
constexpr uint32_t kLongestTimedJob = 4194304;
constexpr int32_t kHotKeyPauseSteps = 36;
constexpr int32_t kMemoryPerLineMB = 38;
constexpr int32_t kStatusConnecting = 20;
constexpr int32_t kTapiFailedEvent = 100;
// Two bits, 31 and 9. RunFirstCommand masks and then compares with the whole value, so either bit
// alone starts no download.
constexpr int32_t kUsrOptionDownloadAtStart = static_cast<int32_t>(0x80000200u);
constexpr int32_t kUsrDownloadMessages = 7;
constexpr int kServiceStopQueries = 40;
constexpr int kServiceStopPauseMs = 250;

bool Served(int line) { return (static_cast<uint32_t>(gEngine.lineMask.load()) >> (line - 1)) & 1u; }

// The one line, or every served line that has a context.
template <class Visit>
void ForEachLine(Visit visit) {
  // With one line the mask is not consulted: slot 1 alone counts. Slot 0, which MainContext reads,
  // is not among the slots visited in either mode.
  if (!IsMultiLine()) {
    if (LineContext* ctx = gEngine.contexts[1]) visit(ctx);
    return;
  }
  for (int line = 1; line <= gEngine.lineSlots; ++line)
    if (Served(line) && gEngine.contexts[line]) visit(gEngine.contexts[line]);
}

LineContext* MainContext() { return gEngine.contexts[0]; }

// Later paths are made by plain appending, so the closing slash has to be there. An empty folder
// comes back as "/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return platform::Cp1251EqualNoCase(a, b); }

// The folders a call writes into exist before the first call: a fresh data folder has none of
// them, and a received message without its folder is lost.
void MakeMessageFolders() {
  platform::MakeMissingFolders(DataFolderPath(platform::kInFolderName));
  platform::MakeMissingFolders(DataFolderPath(platform::kOutFolderName));
  ForEachLine([](LineContext* ctx) {
    std::string folder;
    {
      // The path is copied under the lock and the folders are made after it is released, so slow
      // disk work does not hold up other users of the settings.
      std::lock_guard lock(ctx->settingsLock);
      folder = ctx->settings.recPath;
    }
    // A folder given as a pattern is the user's to make.
    if (!folder.empty() && folder.back() != '*') platform::MakeMissingFolders(folder);
  });
}

}  // namespace

// Counts 100 ns units from the start of 1601: the Unix time in nanoseconds is divided by 100 and
// the offset of 1970 added. One second after the start of 1970 gives the offset plus 10000000.
uint64_t FileTimeNow() {
  using namespace std::chrono;
  constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
  auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return kUnixEpochAsFileTime + static_cast<uint64_t>(since / 100);
}

namespace {

// The file repeats its entries for each processor; a value already set is not replaced, so the
// first one found stays. If the file cannot be opened the loop does not run and both values keep
// what they had. A speed of "2400.125" is stored as 2400.
void ReadProcessor() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    auto value = [&line]() {
      size_t colon = line.find(':');
      return colon == std::string::npos ? std::string() : line.substr(line.find_first_not_of(' ', colon + 1));
    };
    if (gEngine.processorName.empty() && line.starts_with("model name")) gEngine.processorName = value().substr(0, 127);
    if (!gEngine.processorMhz && line.starts_with("cpu MHz")) gEngine.processorMhz = std::atoi(value().c_str());
  }
}

// Only queues the command: the work happens when the line window's message is dispatched. The
// window must exist by then, which is why InitEngine creates the line windows before
// RunFirstCommand is called.
void PostCommand(LineContext* ctx, int command, int64_t lParam = 0) {
  platform::PostMessage(ctx->lineWindow, WM_COMMAND, static_cast<uint64_t>(command), lParam);
}

// The engine's own command line as its first command.
void RunFirstCommand(std::string_view commandLine) {
  // A command line that names no line with a context falls to the main context.
  LineContext* target = ContextOfLine(LineCommandNumber(commandLine));
  if (!target) target = MainContext();
  ParseEngineCommand(target, commandLine);
  // Cleared after the parse, so that a stop or exit request left by the command line does not
  // carry over into the first job.
  target->stopRequest = 0;
  target->exitRequest = 0;
  // A job on the command line takes precedence: the return skips the message download on all
  // lines. Without a job, each line whose options hold both download bits is sent the download
  // command.
  if (const JobCommandEntry* entry = FindJobCommand(target->commandCode)) {
    PostCommand(target, entry->windowCommand, JobCommandParam(target, *entry));
    return;
  }
  ForEachLine([](LineContext* ctx) {
    int32_t usrOption = ReadSetting(ctx, [](const LineSettings& s) { return s.usrOption; });
    if ((usrOption & kUsrOptionDownloadAtStart) != kUsrOptionDownloadAtStart) return;
    ctx->usrSubCommand = kUsrDownloadMessages;
    PostCommand(ctx, kCmdMemoryModem, kUsrDownloadMessages);
  });
}

// Fills seven single bytes whose positions are the layout a reader of the record relies on, so new
// values must not shift them. Wider values keep their low byte only: a threadMode of 258 would
// show as 2. The two settings locks are taken one after the other, never nested.
void MirrorStatus(LineContext* ctx, LineRecord* record) {
  int32_t blink;
  {
    std::lock_guard lock(gEngine.settingsLock);
    blink = gEngine.settings.blinkIcon;
  }
  bool autoReceive = ReadSetting(ctx, [](const LineSettings& s) { return s.autoReceive != 0; });
  uint8_t* mirror = record->statusMirror;
  mirror[0] = static_cast<uint8_t>(ctx->threadMode & 0xFF);
  mirror[1] = static_cast<uint8_t>(ctx->waitingFlag);
  mirror[2] = static_cast<uint8_t>(ctx->handsetInUse);
  mirror[3] = static_cast<uint8_t>(gEngine.newMessageFlag);
  mirror[4] = static_cast<uint8_t>(blink);
  mirror[5] = static_cast<uint8_t>(ctx->demoJob);
  mirror[6] = autoReceive ? 1 : 0;
}

// Counts a countdown down by the ticks passed; true at the step it runs out.
bool RunsOut(std::atomic<int32_t>& countdown, uint32_t ticks) {
  // Zero means not armed and gives false, so running out is reported once. With 3 left and 5 ticks
  // passed, 0 is stored and true returned; the next call returns false until someone sets the
  // countdown again.
  int32_t left = countdown;
  if (left <= 0) return false;
  left -= static_cast<int32_t>(ticks);
  countdown = left > 0 ? left : 0;
  return left <= 0;
}

// Length byte first, then the text with no closing zero; bytes after the text keep their old
// content. The capacity includes the length byte and must not exceed 256, or the length would not
// fit. The cut is made after conversion to the one-byte code page, so it cannot split a character.
void WriteShortText(uint8_t* field, size_t capacity, const std::string& utf8) {
  std::string text = platform::Utf8ToCp1251(utf8).substr(0, capacity - 1);
  field[0] = static_cast<uint8_t>(text.size());
  std::memcpy(field + 1, text.data(), text.size());
}

// The zero-terminated counterpart of WriteShortText: a field of 20 bytes takes at most 19
// characters and the closing zero.
void CopyText(char* field, size_t capacity, const std::string& utf8) {
  std::string text = platform::Utf8ToCp1251(utf8).substr(0, capacity - 1);
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = 0;
}

// Consumes the request that RequestCallerIdWindow leaves. While kxcommon is not loaded the request
// stays pending; once past that test it is cleared, even if there turns out to be no record or
// desktop to show it on.
void ShowCallerIdWindow(LineContext* ctx, LineRecord* record) {
  int32_t request = ctx->callerIdWindowRequest;
  if (!request || !gLibraries.kxcommon.loaded()) return;
  ctx->callerIdWindowRequest = 0;
  // A copy is taken so that neither the log nor the library's window call runs with textsLock
  // held.
  CallerIdInfo caller;
  {
    std::lock_guard lock(ctx->textsLock);
    caller = ctx->callerId;
  }
  LogText(ctx, "Start AONDlgShowEx: " + caller.number);
  // For the number "[x]" the caller's name also goes into the first name, but only in this copy;
  // the context's own record is unchanged.
  if (caller.number == "[x]") WriteShortText(caller.abonRecord.FirstName, sizeof caller.abonRecord.FirstName, caller.name);
  if (NoticesViaLineRecord()) {
    if (!record) return;
    CopyText(record->callerIdWindowText, sizeof record->callerIdWindowText, caller.windowText);
    std::memcpy(record->abonRecord, &caller.abonRecord, sizeof caller.abonRecord);
    // Written last, once the text and the subscriber record it announces are in place.
    record->callerIdRequest = static_cast<uint8_t>(request);
    return;
  }
  // The window is a desktop window: without a display there is none to show.
  if (!gEngine.desktopView) return;
  if (!gLibraries.aonDlgShowEx) return;
  // Both window modes are for a call that comes in: the window's direction is 0 (its mode is not
  // a direction, which would caption the call as outgoing).
  gLibraries.aonDlgShowEx(caller.number.c_str(), caller.windowText.c_str(), &caller.abonRecord, ctx->lineNumber, 0);
}

}  // namespace

// Gathers what the caller window shows and leaves a request for the line's next tick; no window is
// opened here. It needs the panel setting on, and either pCid set or the caller ID bit in the
// first answer mode. The phone book search runs between two short holds of textsLock, not under
// it.
void RequestCallerIdWindow(LineContext* ctx) {
  constexpr int32_t kAnswerModeAon = 0x40;  // the exchange's caller ID answers the call
  const bool wanted = ReadSetting(ctx, [](const LineSettings& s) {
    return s.showAonPanel != 0 && (s.pCid != 0 || (s.answerMode[0] & kAnswerModeAon) != 0);
  });
  if (!wanted) return;
  CallerIdInfo caller;
  {
    std::lock_guard lock(ctx->textsLock);
    caller = ctx->callerId;
  }
  // The subscriber the phone books hold for a number the exchange sent, for the window to show.
  TAbonRecord record{};
  char book[256] = {};
  bool found = false;
  // A number of "[x]" is not searched for. A result of 0 or more counts as found; a missing search
  // call leaves found false.
  if (caller.number != "[x]" && gLibraries.searchAbonent) {
    LogText(ctx, "Full SearchAbonent started, N=" + caller.number);
    const int32_t result = gLibraries.searchAbonent(caller.number.c_str(), book, &record, 0);
    LogText(ctx, "Full SearchAbonent result=" + std::to_string(result));
    found = result >= 0;
  }
  // The failed search may have left something in either buffer, so both are emptied before the
  // name sent by the exchange is put in as the last name.
  if (!found) {
    record = TAbonRecord{};
    book[0] = 0;
    WriteShortText(record.LastName, sizeof record.LastName, caller.name);
  }
  {
    std::lock_guard lock(ctx->textsLock);
    ctx->callerId.abonRecord = record;
    ctx->callerId.windowText = platform::Cp1251ToUtf8(std::string(book, strnlen(book, sizeof book)));
  }
  constexpr int32_t kWindowForThisCall = 1;
  // Set after the record and text are stored, because ShowCallerIdWindow takes them as soon as it
  // sees a nonzero request. The value is 1 + 1 = 2 and reaches the line record unchanged.
  ctx->callerIdWindowRequest = 1 + kWindowForThisCall;
}

namespace {

// True only for a line that is waiting with nothing going on: port not in use, no ring, no
// request, no held call unless it was answered. A reset time of 0 or less turns the check off, and
// is ruled out before the cast to unsigned. With 1000 set, 1000 ticks is not yet too long and 1001
// is; from 4194304 up the elapsed time is not believed.
bool TapiWaitTooLong(LineContext* ctx, uint32_t elapsed) {
  int32_t resetTime = ReadSetting(ctx, [](const LineSettings& s) { return s.waitRingResetTime; });
  return ctx->comPortInUse == 0 && ctx->waitingFlag == 1 && ctx->ringCount == 0 &&
         ctx->requestWord == kRequestNone && !ctx->tapiCallHeld && (!ctx->heldCallMarker || ctx->answered) &&
         resetTime > 0 && elapsed < kLongestTimedJob && elapsed > static_cast<uint32_t>(resetTime);
}

// Decides what the rings amounted to once ringGapCountdown has run out. A held call is released
// first in every case. A line no longer waiting just forgets its rings, and an answered call is
// left as it is.
void RingGapEnded(LineContext* ctx, LineRecord* record) {
  if (gModemLayer.releaseHeldCall) gModemLayer.releaseHeldCall(ctx);
  if (ctx->waitingFlag != 1) {
    ctx->ringCount = 0;
    return;
  }
  if (ctx->answered) return;
  bool callerKnown;
  {
    std::lock_guard lock(ctx->textsLock);
    const CallerIdInfo& c = ctx->callerId;
    callerKnown = !c.number.empty() || !c.name.empty() || !c.message.empty();
  }
  const int32_t rings = ctx->ringCount;
  // One ring with no number, name or message is dropped along with its caller data. Two rings
  // count as a missed call even from an unknown caller, and so does one ring with a known caller
  // or a caller window still requested. A missed call keeps ringCount and callerId for the request
  // that follows.
  if (ctx->callerIdWindowRequest || rings > 1 || (rings == 1 && callerKnown)) {
    ctx->missedCall = 1;
    if (record) record->missedCall = 1;
    ctx->requestWord = kRequestMissedCall;
  } else {
    ctx->ringCount = 0;
    std::lock_guard lock(ctx->textsLock);
    ctx->callerId = CallerIdInfo{};
  }
  if (record && ctx->threadMode != 8) record->statusCode = kStatusNoRing;
}

// Changes and saves the setting; LineTick then stops posting the wait command when the line next
// falls idle. The lock is released before the save.
void AutoAnswerOff(LineContext* ctx) {
  {
    std::lock_guard lock(ctx->settingsLock);
    ctx->settings.autoReceive = 0;
  }
  SaveAutoReceive(ctx);
}

void StartProgramForHotKey(const char* program) {
  StartEngineProgram(program);
}

// A combination needs all three key codes: a single zero among them disables it.
bool HotKeyDown(const std::array<int32_t, 3>& keys) {
  if (!keys[0] || !keys[1] || !keys[2] || !gDesktop.keysDown) return false;
  return gDesktop.keysDown(keys.data());
}

// After a hit the keys are not looked at for kHotKeyPauseSteps steps, so one press held down
// briefly acts once; keys still held after that act again. The three combinations are tested
// independently and more than one can fire in the same step.
void HotKeys() {
  if (gEngine.hotKeyPause > 0) {
    --gEngine.hotKeyPause;
    return;
  }
  std::array<int32_t, 3> movraFax, reception, answer;
  {
    std::lock_guard lock(gEngine.settingsLock);
    movraFax = gEngine.settings.keyMovraFax;
    reception = gEngine.settings.keyReception;
    answer = gEngine.settings.keyAnswer;
  }
  LineContext* mainContext = MainContext();
  bool fired = false;
  if (HotKeyDown(movraFax)) {
    // No journal program exists: new messages are looked at in the log book viewer.
    StartProgramForHotKey(gEngine.newMessageFlag ? "logbook" : "movrafax");
    // Cleared only after the flag has chosen the program: the log book for new messages, the main
    // program otherwise.
    gEngine.newMessageFlag = 0;
    fired = true;
  }
  if (HotKeyDown(reception)) {
    PostCommand(mainContext, kCmdReceiveNow);
    StartProgramForHotKey("movrafax");
    fired = true;
  }
  if (HotKeyDown(answer)) {
    // Set before the post, so the command's handler already finds the request.
    mainContext->answerRequest = kAnswerRequested;
    PostCommand(mainContext, kCmdAnswer);
    StartProgramForHotKey("movrafax");
    fired = true;
  }
  if (fired) gEngine.hotKeyPause = kHotKeyPauseSteps;
}

void TrayAnimation() {
  std::vector<LineIconState> lines;
  ForEachLine([&lines](LineContext* ctx) {
    lines.push_back({ctx->threadMode, ctx->waitingFlag != 0, ctx->handsetInUse != 0});
  });
  int32_t blink;
  {
    std::lock_guard lock(gEngine.settingsLock);
    blink = gEngine.settings.blinkIcon;
  }
  int icon = ChooseTrayIcon(IsMultiLine(), lines, gEngine.stepCounter, gEngine.newMessageFlag != 0, blink);
  // The tray is touched only when the chosen icon differs from the one shown, although this runs
  // on every fourth step.
  if (icon == kIconKeep || icon == gEngine.trayIcon) return;
  TrayIcon(TrayIconAction::kModify, icon, TrayTip());
}

// The service's engine hears of the move to the desktop through its own first line record and
// stops; then the service itself is removed.
void StopServiceEngine() {
  const std::string record = LineRecordName(1, true);
  // With no service engine running the method ends here, and the service is not removed either.
  if (!platform::SharedMemoryInUse(record)) return;
  SendCommandText(1, true, "/~* /e");
  // Waits at most 40 × 250 ms = 10 s for the record to be given up. The removal below follows even
  // if the wait ran out.
  for (int i = 0; i < kServiceStopQueries && platform::SharedMemoryInUse(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(kServiceStopPauseMs));
  if (gService.removeService) gService.removeService();
}

// A variable that is set but empty counts as no display.
bool DisplayPresent() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// The new process gets only the restart switch; the original command line is not passed on. It
// starts while this one is still ending, and its pause in WinMain covers the overlap.
void RestartEngine() {
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  int error = platform::StartDetached({exe, std::string(kRestartSwitch)});
  if (error) std::fprintf(stderr, "kxdrv32: the engine could not be started again (error %d)\n", error);
}

// A desktop view with its own loop takes over completely; EngineLoopStep is then reached through
// the tray owner's timerTick. Otherwise a step runs before each wait for a message, and the wParam
// of the message that ends the loop is the exit code.
int RunLoop() {
  if (gDesktop.runLoop) return gDesktop.runLoop();
  platform::Msg msg;
  for (;;) {
    EngineLoopStep();
    if (!platform::GetMessage(&msg)) break;
    platform::DispatchMessage(msg);
  }
  return static_cast<int>(static_cast<int64_t>(msg.wParam));
}

}  // namespace

// The main context may not exist yet: RunEngine reports a useless line mask before it allocates
// the contexts. The text then goes to stderr and, if there is one, the message box.
void ShowEngineError(std::string_view text, std::string_view title) {
  std::string line = std::string(title) + ": " + std::string(text);
  if (LineContext* mainContext = MainContext()) {
    LogText(mainContext, "!! " + line);
    FlushLog(mainContext, kFlushRingOnly);
  }
  std::fprintf(stderr, "kxdrv32: %s\n", line.c_str());
  if (gDesktop.messageBox) gDesktop.messageBox(std::string(title), std::string(text));
}

// The program name is left out and the rest joined by single blanks, so the bounds between
// arguments that contain blanks are lost.
std::string CommandLineFromArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (!line.empty()) line += ' ';
    line += argv[i];
  }
  return line;
}

// Returns 0 or an error number, and both failures are logged to the main context. In service mode
// nothing is tried and the answer is ENOSYS. The argument is handed over as one entry, even if it
// contains blanks.
int StartEngineProgram(std::string_view program, std::string_view argument) {
  const std::string path = ProgramFilePath(program);
  LineContext* mainContext = MainContext();
  if (gEngine.serviceMode) {
    LogText(mainContext, "!! Programs cannot be started in the user's session from the service: " + path);
    return ENOSYS;
  }
  std::vector<std::string> argv{path};
  if (!argument.empty()) argv.emplace_back(argument);
  int error = platform::StartDetached(argv);
  if (error) {
    char text[64];
    std::snprintf(text, sizeof text, " cannot be started (error %d)", error);
    LogText(mainContext, "!! " + path + text);
  }
  return error;
}

void InstallModemJobCalls() {
  gLineJobs.modemInitialize = &ModemInitialize;
  gLineJobs.prepareWaiting = &PrepareWaiting;
  gLineJobs.modemHangUp = &ModemHangUp;
  gLineJobs.waitForTapiCall = &WaitForTapiCall;
}

// Both callers run this before AllocLineContexts, so the line setup calls are in place when
// contexts are made.
void InstallShellCalls() {
  gLineSetup.openLineRecord = &OpenLineRecord;
  // The result is dropped here; InitEngine calls CreateLineWindow directly because it has to know
  // of a failure.
  gLineSetup.createLineWindow = [](LineContext* ctx, int showCommand) { CreateLineWindow(ctx, showCommand); };
  gLineSetup.postCommand = [](LineContext* ctx, int command) { PostCommand(ctx, command); };
  gWindowCalls.captionStartsWith = [](WindowId window, std::string_view prefix) {
    return platform::IsWindow(window) && platform::GetWindowText(window).starts_with(prefix);
  };
  gRingSound.playAsync = &PlayRingSound;
  gRingSound.stop = &StopRingSound;
  gModemLayer.closePortAndLine = &ClosePortAndLine;
  gModemLayer.injectDtmfKeys = &GiveDtmfKeys;
  InstallModemJobCalls();
  fax::InstallFaxSessionCalls();
  fax::InstallPortRelayCalls();
  fax::InstallDemoLineCalls();
  voice::InstallLineModeCalls();
  InstallScheduleCalls();
  gLineJobs.startEmailDelivery = &DeliverWaitingEmail;
  gLineJobs.modemBreakReset = [](LineContext* ctx) -> bool { return ctx->modem.setup.lineBreakMark != 0; };
  // Ends the process at once: _Exit runs no destructors and no exit handlers, and the parent sees
  // status 223, the low byte of -33. RestartEngine, by contrast, runs after the loop has ended and
  // the contexts are freed.
  gEngineRestart.restart = [] {
    StartEngineProgram("kxdrv32", "/&restart");
    std::_Exit(-33);
  };
  gWindowCalls.post = [](WindowId window, uint32_t message, intptr_t wParam, intptr_t lParam) {
    return platform::PostMessage(window, message, static_cast<uint64_t>(wParam), lParam);
  };
}

// May be called as often as wanted, from the loop and the tray timer alike. With 0 or 1 tick
// passed the base stays, so a single tick is not lost but counted next time. The unsigned
// difference survives a wrap: base 0xFFFFFFFF and now 2 give 3. A clock that went back only resets
// the base.
void EngineLoopStep() {
  const uint32_t now = platform::EngineTickCount();
  const int32_t passed = static_cast<int32_t>(now - gEngine.tickBase);
  if (passed < 0) {
    gEngine.tickBase = now;
  } else if (passed > 1) {
    gEngine.tickBase = now;
    EngineTick(static_cast<uint32_t>(passed));
  }
}

void LineTick(LineContext* ctx, uint32_t ticks) {
  // Counts steps, not ticks, unlike the countdowns given to RunsOut.
  if (ctx->postHangupWindow > 0) --ctx->postHangupWindow;
  LineRecord* record = ctx->statusRecord;
  if (record) {
    if (gEngine.displayFlags & 1) MirrorStatus(ctx, record);
    // The acquire load makes the command text written before the word visible here. The exchange
    // posts only if the flag was 0, so a command still pending on later ticks is not posted again
    // until the flag is cleared.
    if (CommandPendingWord(record).load(std::memory_order_acquire) && !ctx->commandTextPosted.exchange(1))
      PostCommand(ctx, kCmdRunCommandText);
  }
  if (ctx->threadMode != 0) {
    const uint32_t now = platform::EngineTickCount();
    uint32_t elapsed = now - ctx->jobStartTick;
    // With 500 recorded and now at 100, the start becomes 100 - 500 in unsigned arithmetic, and
    // the next difference counts on from 500.
    if (static_cast<int32_t>(elapsed) < 0 && record) {
      // The tick count wrapped: the start moves so that the time shown stays.
      ctx->jobStartTick = now - static_cast<uint32_t>(record->jobTime);
      elapsed = static_cast<uint32_t>(record->jobTime);
    }
    if (record) record->jobTime = static_cast<int32_t>(elapsed);
    if (TapiWaitTooLong(ctx, elapsed)) {
      LogText(ctx, "Reinit Time is exceeded");
      ctx->requestWord = kRequestReinitModem;
    }
    if (ctx->threadMode == 2 && RunsOut(ctx->connectCountdown, ticks)) {
      if (record) record->statusCode = kStatusConnecting;
      SetStatusText(ctx, "Соединение");
    }
  } else if (RunsOut(ctx->idleRestartCountdown, ticks)) {
    // Runs only while no job is active. The countdown is armed again at once, so an idle line is
    // set up afresh every 1620 ticks; with auto-receive on, the wait command is posted and tried
    // again after 540 ticks if no job has started.
    ctx->idleRestartCountdown = kIdleRestartTicks;
    CreateLineContexts(ctx);
    if (ReadSetting(ctx, [](const LineSettings& s) { return s.autoReceive != 0; })) {
      ctx->idleRestartCountdown = kIdleWaitTicks;
      PostCommand(ctx, kCmdWaitForCalls);
    }
  }
  // Has to come before ShowCallerIdWindow, which clears callerIdWindowRequest: RingGapEnded still
  // reads it as a sign of a real call.
  if (RunsOut(ctx->ringGapCountdown, ticks)) RingGapEnded(ctx, record);
  if (RunsOut(ctx->autoAnswerOffCountdown, ticks)) AutoAnswerOff(ctx);
  ShowCallerIdWindow(ctx, record);
}

void EngineTick(uint32_t ticks) {
  ++gEngine.stepCounter;
  int busy = 0;
  ForEachLine([&busy, ticks](LineContext* ctx) {
    LineTick(ctx, ticks);
    // A line that merely waits for calls is not busy, so it does not hold up a restart.
    if (ctx->threadMode != 0 && ctx->waitingFlag == 0) ++busy;
  });

  if (int32_t left = gEngine.stopCountdown; left != 0) {
    left -= static_cast<int32_t>(ticks);
    gEngine.stopCountdown = left > 0 ? left : 0;
    // The countdown is the longest the engine waits for running jobs. If no line is busy it ends
    // on this very step, whatever is left of it.
    if (left <= 0 || busy == 0) {
      gEngine.stopCountdown = 0;
      // Only the memory watch arms the countdown: the engine stops and starts again.
      if (gEngine.restartFlag) platform::PostMessage(gEngine.trayWindow, platform::WM_CLOSE, 0, 0);
    }
  }

  HotKeys();
  if (gSchedule.tick) gSchedule.tick();
  if (gService.tick) gService.tick();

  const uint32_t step = gEngine.stepCounter;
  // Steps divide the slower work: the tray icon is redrawn every 4, its presence checked every 32
  // and the controller every 64, so step 64 does all three.
  if (step % 32 == 0) {
    LineContext* mainContext = MainContext();
    if (step % 64 == 0 && mainContext && mainContext->requestWord != kRequestLineClosing) StartControllerForService();
    if (!gEngine.trayIconShown && !gEngine.serviceMode) {
      // Deleting first clears an icon that may still be registered before it is added again.
      TrayIcon(TrayIconAction::kDelete, kIconIdle, {});
      TrayIcon(TrayIconAction::kAdd, kIconIdle, TrayTip());
    }
  }
  if (step % 4 == 0) TrayAnimation();
}

// Logs the memory use and, over the limit, only arms the restart; EngineTick carries it out when
// the lines are free or the countdown ends. A limit of 0 means log only.
void CheckMemoryLimit(LineContext* ctx) {
  ProcessMemoryKB memory;
  if (!GetProcessMemoryKB(&memory)) return;
  char text[96];
  // A negative count means the handles are not known, so they are left out of the text.
  if (memory.handles >= 0) {
    std::snprintf(text, sizeof text, "WkSt: %u, PgFl: %u, Hndls=%d", memory.workingSet, memory.pageFileUse,
                  memory.handles);
  } else {
    std::snprintf(text, sizeof text, "WkSt: %u, PgFl: %u", memory.workingSet, memory.pageFileUse);
  }
  LogText(ctx, text);
  int32_t limitMB;
  {
    std::lock_guard lock(gEngine.settingsLock);
    limitMB = gEngine.settings.memoryRestart;
  }
  if (limitMB == 0) return;
  // The setting is a base to which every line slot adds 38 MB: 100 with 4 slots gives 252 MB, or
  // 258048 KB. The slots count whether or not the mask serves them.
  const uint64_t limitKB = static_cast<uint64_t>(limitMB + kMemoryPerLineMB * gEngine.lineSlots) * 1024;
  // A countdown already running is not armed again, which would push the restart further off.
  if (memory.pageFileUse <= limitKB || gEngine.stopCountdown != 0) return;
  gEngine.stopCountdown = kStopCountdownTicks;
  // Read twice: by EngineTick to close the tray window, and by RunEngine after the loop to start
  // the engine again.
  gEngine.restartFlag = 1;
  static constexpr const char* kRestarting = "Restarting on exceeding memory limit";
  LogText(ctx, kRestarting);
  if (IsMultiLine() && ctx != MainContext()) {
    std::snprintf(text, sizeof text, "Line%d %s", ctx->lineNumber, kRestarting);
    LogText(MainContext(), text);
  }
}

void RequestWindowsRestart(LineContext* ctx) {
  // Restarting the whole system over modem errors has no place here; the errors stay in the log.
  LogText(ctx, "!! Too many modem access errors: the system is not restarted by the engine");
}

void StartControllerForService() {
  // The service starts nothing in a user's session: the user's session starts the controller,
  // which finds the service's line records by itself.
  if (gEngine.serviceMode || !NoticesViaLineRecord()) return;
  // Makes repeated calls harmless: EngineTick comes here every 64 steps, and a controller that was
  // closed is started again.
  if (platform::FindRunningProgram("kxaview", true)) return;
  StartEngineProgram("kxaview", "/m");
}

// Returns 1 when the engine can run and 0 otherwise. On failure it undoes nothing itself:
// RunEngine destroys the tray window, closes the records and frees the contexts.
int InitEngine(int showCommand) {
  LineContext* mainContext = MainContext();
  if (!gEngine.serviceMode) {
    std::error_code ec;
    // The error code overload keeps a folder that cannot be entered from throwing; the start goes
    // on in the old one.
    std::filesystem::current_path(gEngine.programFolder, ec);
  }
  std::string error;
  if (!LoadEngineLibraries(&error)) {
    ShowEngineError(error, "MovraEngine");
    return 0;
  }
  ReadProcessor();
  FlushLog(mainContext, kFlushProgramStarted);
  FlushLog(mainContext, kFlushSessionStarted);

  if (gModemLayer.startEngineTapi && gModemLayer.startEngineTapi() != 0) {
    LogText(mainContext, "!! TAPI initializetion is impossible");
    // The timeout keeps a main window that does not respond from blocking the engine's way out.
    if (LineRecord* record = mainContext->statusRecord; record && record->mainWindow)
      platform::SendMessageTimeout(record->mainWindow, WM_ENGINE_EVENT, kTapiFailedEvent, 0, 2000);
    FlushLog(mainContext, kFlushRingOnly);
    return 0;
  }

  TrayOwnerCalls trayOwner;
  trayOwner.timerTick = &EngineLoopStep;
  trayOwner.startProgram = [](std::string_view program) { StartEngineProgram(program); };
  if (!CreateTrayWindow(mainContext, trayOwner)) {
    ShowEngineError("", "MovraEngine - НЕТ ДОСТУПНЫХ ТАЙМЕРОВ");
    return 0;
  }
  LogText(mainContext, "ProgPath=" + gEngine.programFolder);
  LogText(mainContext, "DataPath=" + gEngine.dataFolder);
  // Before any line receives again.
  RecordInterruptedReceptions(mainContext);
  FlushLog(mainContext, kFlushRingOnly);

  // One failed window fails the start, but the remaining lines are still tried first.
  bool windows = true;
  ForEachLine([&windows, showCommand](LineContext* ctx) {
    if (!CreateLineWindow(ctx, showCommand)) windows = false;
  });
  if (!windows) return 0;
  TrayIcon(TrayIconAction::kAdd, kIconIdle, TrayTip());
  return 1;
}

// Expects WinMain to have set the folders, line slots and mask. Returns 1 if no line is served or
// the single engine check ends this start, 0 if setup fails, and otherwise the loop's exit code.
int RunEngine(int checkFlag, std::string_view commandLine) {
  gEngine.startTime = FileTimeNow();
  // Without this the first EngineLoopStep would measure from whatever the base held before.
  gEngine.tickBase = platform::EngineTickCount();
  gEngine.pageBufferSize = kDefaultPageBufferSize;
  gEngine.commandLine = std::string(commandLine);
  InstallShellCalls();
  if (IsMultiLine() && ServedLineCount() == 0) {
    ShowEngineError("[MovraDrv] LinesMask=" + std::to_string(gEngine.lineMask.load()) + " serves none of the lines 1-" +
                        std::to_string(gEngine.lineSlots) + ": the engine has no line and ends",
                    "MovraEngine");
    return 1;
  }
  if (AllocLineContexts() != 0) return 0;
  if (CheckSingleEngine(checkFlag, commandLine) != 0) {
    FreeLineContexts();
    return 1;
  }
  {
    std::lock_guard lock(gEngine.settingsLock);
    gEngine.displayFlags = gEngine.settings.anotherShow;
  }
  // The service shows nothing on a desktop: every notice waits in the line record for the controller.
  if (gEngine.serviceMode) gEngine.displayFlags |= 3;
  if (gSchedule.loadTimeTables) gSchedule.loadTimeTables();
  LoadLanguage();
  if (IsMultiLine()) {
    for (int line = 1; line <= gEngine.lineSlots; ++line)
      if (Served(line) && gEngine.contexts[line]) CreateLineContexts(gEngine.contexts[line]);
  }
  CreateLineContexts(MainContext());
  MakeMessageFolders();
  gEngine.closeAllMessage = platform::RegisterWindowMessage("KXCloseAllApplMes");

  int exitCode = 0;
  try {
    if (gModemLayer.allocEngineBuffers) {
      std::string failedFile;
      int result = gModemLayer.allocEngineBuffers(&failedFile);
      // Any negative result ends the start, but only -12, -11 and -1 have a message; for -1 it
      // names the file that could not be read.
      if (result == -12 || result == -11) ShowEngineError(std::to_string(result), "MovraEngine - НЕ ХВАТАЕТ ПАМЯТИ");
      if (result == -1) ShowEngineError(failedFile, "MovraEngine - НЕ ОТКРЫТЬ ФАЙЛ НА ЧТЕНИЕ");
      if (result < 0) {
        FreeLineContexts();
        return 0;
      }
    }
    if (!InitEngine(gEngine.showLineWindows ? kShowNormal : kShowHidden)) {
      // InitEngine can fail after the tray window was made, for instance on a line window, so it
      // may or may not exist here.
      if (gEngine.trayWindow) platform::DestroyWindow(gEngine.trayWindow);
      CloseAllLineRecords();
      FreeLineContexts();
      return 0;
    }
    // The first command needs the line windows it posts to, and the loop that will dispatch it
    // comes last.
    RunFirstCommand(commandLine);
    StartControllerForService();
    if (gService.engineReady) gService.engineReady();
    exitCode = RunLoop();
  } catch (const std::exception& e) {
    // An exception from setup or the loop ends with code 0 but still reaches the cleanup below,
    // and a restart that was already flagged still takes place.
    LogText(MainContext(), std::string("!! Exception in thread Main: ") + e.what());
    FlushLog(MainContext(), kFlushRingOnly);
    exitCode = 0;
  }
  FreeLineContexts();
  if (gEngine.restartFlag) RestartEngine();
  return exitCode;
}

// Order matters up to the settings: service mode decides the folders, the folders decide the
// access, and both are needed before ReadStartSettings.
int WinMain(std::string_view commandLineIn) {
  std::string commandLine(commandLineIn.substr(0, kCommandLineMax));
  if (EqualsNoCase(commandLine, kRestartSwitch))
    std::this_thread::sleep_for(std::chrono::milliseconds(kRestartPauseMs));

  // Started by the service manager: the service's data folder and its service-wide objects.
  if (gService.isServiceStart && gService.isServiceStart(commandLine)) gEngine.serviceMode = 1;
  platform::MovraFolders folders = platform::GetMovraFolders(gEngine.serviceMode != 0);
  const std::string registryPath = platform::ReadRegString(platform::kMovraFaxKey, "Path");
  // Run from where it was built or installed, the engine's libraries sit beside it.
  gEngine.programFolder = WithSlash(registryPath.empty() ? platform::ProgramFolder() : registryPath);
  gEngine.dataFolder = WithSlash(folders.data);
  // Messages, logs and the settings are the user's own, or the service's and its group's; what
  // an older build left open to everyone is closed now.
  const platform::DataAccess access =
      gEngine.serviceMode ? platform::DataAccess::kServiceGroup : platform::DataFolderAccess(gEngine.dataFolder);
  platform::UseDataAccess(access);
  platform::NarrowDataAccess(gEngine.dataFolder, access);
  if (gEngine.serviceMode) platform::ProtectServiceFolders(gEngine.dataFolder);

  ReadStartSettings();
  int32_t ntService;
  {
    std::lock_guard lock(gEngine.settingsLock);
    // Taken over before any context is allocated, since ForEachLine and the later checks read
    // these copies and not the settings.
    gEngine.lineSlots = gEngine.settings.lineSlots;
    gEngine.lineMask = gEngine.settings.linesMask;
    // Only the switch counts: a file name of the command line may well hold "/p".
    if (ParseCommandText(commandLine).desktop) gEngine.settings.ntService = 0;
    // Read after the switch was applied, so a desktop switch on the command line gives 0 here and
    // overrides a setting of 1 or 3.
    ntService = gEngine.settings.ntService;
  }

  if (gEngine.serviceMode) {
    if (ntService != 3) {
      std::fprintf(stderr, "kxdrv32: started as the service, but [MovraDrv] NTService of %smovrafax.ini is not 3: "
                           "the engine is set to run on the desktop\n", gEngine.dataFolder.c_str());
      return 1;
    }
    // Only a result of 2 counts as success and becomes exit code 0.
    return gService.runAsService(commandLine) == 2 ? 0 : 1;
  }
  if (ntService == 3) {
    int ran = 0;
    if (gService.runAsService) {
      ran = gService.runAsService(commandLine);
    } else {
      std::fprintf(stderr, "kxdrv32: the engine is set to run as a service, which this engine cannot do; "
                           "a running service engine gets the command\n");
    }
    // Nonzero means the service call has dealt with the command. Otherwise contexts are made just
    // long enough for CheckSingleEngine to run, and this process ends without entering a loop.
    if (ran) return 0;
    InstallShellCalls();
    if (AllocLineContexts() == 0) {
      CheckSingleEngine(1, commandLine);
      CloseAllLineRecords();
      FreeLineContexts();
    }
    return 0;
  }
  // The service's engine has to give up its lines before the desktop engine below starts.
  if (ntService == 1) StopServiceEngine();

  // Before any other thread starts, so that none of them takes the signals.
  if (gService.watchStopSignals) gService.watchStopSignals();
  // The tests stop at the first failure, so without a display the view is not even tried and the
  // engine runs on without one.
  if (!gEngine.serviceMode && DisplayPresent() && gStartDesktopView && gStartDesktopView())
    gEngine.desktopView = true;
  return RunEngine(1, commandLine);
}
