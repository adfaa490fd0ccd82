#include "kxdrv32/core/line_thread.h"

#include <cstdio>

#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "platform/msg/msg.h"

namespace {

// The jobs themselves run on the line thread, which this engine does not have yet: a job asked
// for is logged with what it would have done, and nothing claims it was done.
void ReportJobNotAvailable(LineContext* ctx, int startCode) {
  const EngineJobBlock& job = ctx->job;
  char text[512];
  std::snprintf(text, sizeof text,
                "!! Line thread not available: job %d not started (file \"%s\", number \"%s\", pages %u-%u)",
                startCode, job.file.c_str(), job.number.c_str(), job.firstPage, job.lastPage);
  LogText(ctx, text);
  FlushLog(ctx, kFlushRingOnly);
}

}  // namespace

int StartLineThread(LineContext* ctx, int startCode) {
  if (ctx->requestWord == kRequestLineClosing) {
    ctx->threadMode = 0;
    platform::SendMessage(gEngine.trayWindow, platform::WM_CLOSE, 0, 0);
    return 0;
  }
  if (ctx->threadMode > 0) {
    ctx->commandCode = 0;
    return 0;
  }
  ctx->nextCommand = 0;
  ctx->startCommand = startCode & 0xFFFF;
  ReportJobNotAvailable(ctx, startCode);
  // The job is dropped, as a finished thread would leave it: a later command text does not ask
  // for it again.
  ctx->commandCode = 0;
  return 0;
}
