#include "kxdrv32/core/single_engine.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/line_window.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "platform/clock/clock.h"
#include "platform/msg/msg.h"

namespace {

constexpr uint32_t kWaitForOtherEngineMs = 10000;
constexpr int kSearchPauseMs = 55;

enum class OtherEngine { kNone, kDesktop, kService };

bool Served(int line) { return (static_cast<uint32_t>(gEngine.lineMask.load()) >> (line - 1)) & 1u; }

bool UsesPrivateRecord(const LineContext* ctx) {
  return gEngine.privateTestNumber > 0 || (IsMultiLine() && ctx->lineNumber == 0);
}

void PointAt(LineContext* ctx, LineRecord* record) {
  ctx->statusRecord = record;
  ctx->commandRecord = record;
}

// Takes this engine's lock, or says which engine holds it.
OtherEngine TakeEngineLock() {
  platform::SingleInstanceLock& own = gEngine.engineLock;
  if (own.held()) return OtherEngine::kNone;
  if (gEngine.serviceMode) return own.Acquire(EngineLockName(true)) ? OtherEngine::kNone : OtherEngine::kService;
  if (!own.Acquire(EngineLockName(false))) return OtherEngine::kDesktop;
  // Only looked at: a try of the service's lock would turn away a service, or another desktop
  // engine's look, that comes at the same moment.
  if (EngineOfModeRuns(true)) {
    own.Release();
    return OtherEngine::kService;
  }
  return OtherEngine::kNone;
}

// This process ends at once, before its log is written: what it has to say goes where the one
// who started it can see it.
void Say(const std::string& text) { std::fprintf(stderr, "kxdrv32: %s\n", text.c_str()); }

const char* EngineName(OtherEngine other) {
  return other == OtherEngine::kService ? "the service's engine" : "another engine of this user";
}

// Hands the command line to the line's record of the running engine. A line without a record is
// dropped, as the running engine could not take it.
void HandOver(std::string_view commandLine, OtherEngine other) {
  const bool serviceWide = other == OtherEngine::kService;
  LineContext* mainContext = gEngine.contexts[0];
  int line = LineCommandNumber(commandLine);
  std::string_view text = commandLine.substr(0, kCommandTextMax);
  CommandSendResult result = SendCommandText(line, serviceWide, text);
  if (result == CommandSendResult::kNoRecord || result == CommandSendResult::kLockFailed) {
    char message[96];
    std::snprintf(message, sizeof message, "!! Command line not handed over to line %d: %s", line,
                  result == CommandSendResult::kNoRecord ? "no line record" : "line is busy");
    LogText(mainContext, message);
    Say(std::string(EngineName(other)) + " runs; " + (message + 3));
    return;
  }
  Say(std::string(EngineName(other)) + " runs: it takes this command line on line " + std::to_string(line) +
      (result == CommandSendResult::kCut ? ", cut to fit its command text" : ""));
}

}  // namespace

int OpenLineRecord(LineContext* ctx, int create) {
  PointAt(ctx, nullptr);
  ctx->recordMapping.Unmap();
  if (UsesPrivateRecord(ctx)) {
    if (!ctx->privateRecord) {
      ctx->privateRecord = std::make_unique<LineRecord>();
      std::memset(ctx->privateRecord.get(), 0, sizeof(LineRecord));
    }
    PointAt(ctx, ctx->privateRecord.get());
    return 0;
  }
  const std::string name = LineRecordName(ctx->lineNumber, gEngine.serviceMode != 0);
  bool opened = create ? ctx->recordMapping.OpenOrCreate(name, sizeof(LineRecord))
                       : ctx->recordMapping.Open(name);
  if (!opened) return create ? -11 : -1;
  // A block of another size is not a line record of ours.
  if (ctx->recordMapping.size() < sizeof(LineRecord)) {
    ctx->recordMapping.Unmap();
    return create ? -11 : -1;
  }
  PointAt(ctx, static_cast<LineRecord*>(ctx->recordMapping.data()));
  return 0;
}

int OpenAllLineRecords(int create) {
  int first = 0;
  auto open = [&](LineContext* ctx) {
    if (!ctx) return;
    int result = OpenLineRecord(ctx, create);
    if (result && !first) first = result;
  };
  if (!IsMultiLine()) {
    open(gEngine.contexts[1]);
    return first;
  }
  open(gEngine.contexts[0]);
  for (int line = 1; line <= gEngine.lineSlots; ++line)
    if (Served(line)) open(gEngine.contexts[line]);
  return first;
}

void CloseAllLineRecords() {
  for (LineContext* ctx : gEngine.contexts) {
    if (!ctx) continue;
    PointAt(ctx, nullptr);
    ctx->recordMapping.Unmap();
  }
}

uint32_t FindLineWindow(int line) {
  if (IsMultiLine() && line > 0) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "Line %02d:", line);
    return platform::FindWindow(kLineWindowClass, prefix);
  }
  return platform::FindWindow(kLineWindowClass);
}

int CheckSingleEngine(int checkFlag, std::string_view commandLine) {
  const uint32_t start = platform::TickCount();
  LineContext* mainContext = gEngine.contexts[0];
  ParseEngineCommand(mainContext, commandLine, true);

  if (gEngine.privateTestNumber > 0) {
    OpenAllLineRecords(1);
    return 0;
  }

  OtherEngine other = checkFlag ? TakeEngineLock() : OtherEngine::kNone;
  if (other == OtherEngine::kDesktop) {
    // The other engine may still be starting: its line window shows that its records exist.
    const int line = LineCommandNumber(commandLine);
    mainContext->searchLine = line;
    for (;;) {
      mainContext->searchFound = FindLineWindow(line);
      if (mainContext->searchFound) break;
      if (platform::TickCount() - start >= kWaitForOtherEngineMs) {
        Say("another engine of this user is starting but showed no line window within 10 s; this one ends "
            "and hands nothing over");
        return 1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kSearchPauseMs));
      // An engine that ended meanwhile leaves the lock to this one.
      other = TakeEngineLock();
      if (other == OtherEngine::kNone) break;
    }
  }

  if (other == OtherEngine::kNone) {
    OpenAllLineRecords(1);
    if (LineRecord* record = mainContext->statusRecord) record->reserved1858 = 0;
    return 0;
  }

  if (commandLine.empty()) {
    Say(std::string(EngineName(other)) + " runs already; this one ends");
  } else {
    if (other == OtherEngine::kService) gEngine.serviceMode = 1;
    HandOver(commandLine, other);
  }
  CloseAllLineRecords();
  FreeLineContexts();
  return 1;
}
