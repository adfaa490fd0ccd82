/*
 * Owns the engine-wide state and the table that leads from a line number to its context. Contexts
 * are made at start-up from the line mask; a later settings change goes through
 * CreateLineContexts, which adds lines, puts the new mask in force and then stops the removed
 * ones. A removed line keeps its context, so pointers to it stay valid until FreeLineContexts.
 */
#include "kxdrv32/core/engine_state.h"

#include <new>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"

EngineState gEngine;
// Both names reach one object, so a value written through the frame is the one read through
// gEngine.
EngineFrame& gEngineFrame = gEngine;

LineContext* ContextOfLine(int line) {
  if (line < 0 || line > kMaxLineSlots) return nullptr;
  return gEngine.contexts[line];
}

LineSetupCalls gLineSetup;

namespace {

constexpr int kShowHidden = 6;

LineContext* NewContext(int lineNumber) {
  // A failed allocation gives null here, but growing the owner list can still throw bad_alloc,
  // which is why callers handle both.
  auto ctx = std::unique_ptr<LineContext>(new (std::nothrow) LineContext());
  if (!ctx) return nullptr;
  ctx->lineNumber = lineNumber;
  InitLogState(ctx.get());
  LineContext* raw = ctx.get();
  gEngine.ownedContexts.push_back(std::move(ctx));
  return raw;
}

bool Served(int32_t mask, int line) { return (static_cast<uint32_t>(mask) >> (line - 1)) & 1u; }

// The ring's size follows the line's own ProtocolSize, so it is made after the first read.
void ReloadAndMakeRing(LineContext* ctx) {
  ReloadLineSettings(ctx);
  if (ctx->log.ring.empty()) AllocLogRing(ctx);
}

}  // namespace

int AllocLineContexts() {
  try {
    if (!IsMultiLine()) {
      LineContext* ctx = NewContext(1);
      if (!ctx) return 1;
      gEngine.contexts[0] = gEngine.contexts[1] = ctx;
      return 0;
    }
    LineContext* mainContext = NewContext(0);
    if (!mainContext) return 1;
    gEngine.contexts[0] = mainContext;
    for (int line = 1; line <= gEngine.lineSlots; ++line) {
      if (!Served(gEngine.lineMask, line)) continue;
      LineContext* ctx = NewContext(line);
      // Contexts made so far stay in the table and owned; FreeLineContexts releases them.
      if (!ctx) return 1;
      gEngine.contexts[line] = ctx;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

int FreeLineContexts() {
  gEngine.contexts.fill(nullptr);
  gEngine.ownedContexts.clear();
  return 0;
}

int CreateLineContexts(LineContext* ctx) {
  if (IsMultiLine()) {
    int32_t newMask = 0;
    {
      std::lock_guard lock(gEngine.settingsLock);
      newMask = gEngine.settings.linesMask;
    }
    int32_t oldMask = gEngine.lineMask;
    for (int line = 1; line <= gEngine.lineSlots; ++line) {
      if (!Served(newMask, line) || Served(oldMask, line)) continue;
      LineContext* added = gEngine.contexts[line];
      // A line served earlier and then removed still has its context, which is read afresh instead
      // of being made again.
      if (added) {
        ReloadAndMakeRing(added);
      } else {
        try {
          added = NewContext(line);
        } catch (const std::bad_alloc&) {
          added = nullptr;
        }
        if (!added) continue;
        gEngine.contexts[line] = added;
        bool buffers = !gLineSetup.allocLineBuffers || gLineSetup.allocLineBuffers(added) == 0;
        bool record = !gLineSetup.openLineRecord || gLineSetup.openLineRecord(added, 1) == 0;
        // A line whose buffers or record failed keeps its slot without a window until the next
        // start.
        if (!buffers || !record) continue;
        ReloadAndMakeRing(added);
        if (gLineSetup.createLineWindow) gLineSetup.createLineWindow(added, kShowHidden);
      }
      bool autoReceive;
      {
        std::lock_guard lock(added->settingsLock);
        autoReceive = added->settings.autoReceive != 0;
      }
      if (autoReceive && gLineSetup.postCommand) gLineSetup.postCommand(added, kCommandWaitForCalls);
    }
    gEngine.lineMask = newMask;
  }

  ReloadLineContext(ctx);

  if (IsMultiLine()) {
    int32_t mask = gEngine.lineMask;
    for (int line = 1; line <= gEngine.lineSlots; ++line) {
      LineContext* removed = gEngine.contexts[line];
      // This covers each unserved line that has a context, not just those dropped by this call, so
      // repeated calls ask again.
      if (!removed || Served(mask, line)) continue;
      {
        std::lock_guard lock(removed->settingsLock);
        removed->settings.autoReceive = 0;
      }
      SetScheduleOn(removed, 0);
      // Automatic receiving and the schedule are switched off first, so the stopped line has
      // neither left to start from; the request then also ends its modem waits.
      removed->requestWord = kRequestStopJob;
    }
  }
  return 0;
}

void ReloadLineContext(LineContext* ctx) {
  ReloadAndMakeRing(ctx);
  std::lock_guard lock(ctx->settingsLock);
  LineSettings& s = ctx->settings;
  // With pCid set, answerMode[0] of 0x43 becomes 0x03 and pCid stays; 0x03 turns pCid off. The
  // rule uses up the bit it tests, so it must follow a fresh read: applied twice to the same
  // values it would switch pCid off.
  if (s.pCid) {
    if (s.answerMode[0] & 0x40) {
      s.answerMode[0] &= ~0x40;
    } else {
      s.pCid = 0;
    }
    s.aonManual = 0;
  }
}

void ResetEngineState() {
  // Line threads must have ended by now, since their contexts are freed and the settings are
  // replaced without settingsLock.
  FreeLineContexts();
  gEngine.lineSlots = 1;
  gEngine.lineMask = 0;
  gEngine.programFolder.clear();
  gEngine.dataFolder.clear();
  gEngine.settings = EngineSettings{};
  gEngine.recordNumber = 0;
  gEngine.wavRecordNumber = 0;
  gEngine.receivedFaxFormat = 0;
  gEngine.newVoiceMessages = 0;
  gEngine.privateTestNumber = 0;
  gEngine.restartFlag = 0;
  gEngine.serviceMode = 0;
  gEngine.displayFlags = 0;
  gEngine.attachedToDesktop = false;
  gEngine.startTime = 0;
  gEngine.tickBase = 0;
  gEngine.stepCounter = 0;
  gEngine.pageBufferSize = kDefaultPageBufferSize;
  gEngine.stopCountdown = 0;
  gEngine.hotKeyPause = 0;
  gEngine.newMessageFlag = 0;
  gEngine.showLineWindows = false;
  gEngine.forceDesktop = false;
  gEngine.suspended = false;
  gEngine.desktopView = false;
  gEngine.trayIconShown = 0;
  gEngine.trayReAddCountdown = 0;
  gEngine.trayIcon = -1;
  gEngine.trayTip.clear();
  gEngine.trayWindow = 0;
  gEngine.closeAllMessage = 0;
  gEngine.commandLine.clear();
  gEngine.engineLock.Release();
  gEngine.desktop = ScreenRect{0, 0, 1920, 1080};
  gEngineClock = EngineClock{};
}
