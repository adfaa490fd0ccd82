// The engine shell's hot paths: a command text parsed, and the engine step over its lines (every
// 110 ms for the life of the engine).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/run_loop.h"

namespace {

void BM_ParseSendCommand(benchmark::State& state) {
  const std::string text = "/s:\"/home/user/Документы/счёт 2024.kxf\":1:3 /t:\"8 (495) 555-12-34\":1 /tc:\"+7 495 555\" "
                           "/a:3:\"Иван Петров\" /x:12";
  for (auto _ : state) benchmark::DoNotOptimize(ParseCommandText(text));
}
BENCHMARK(BM_ParseSendCommand);

// An engine of `lines` lines with private records, none of them busy.
void MakeEngine(int lines) {
  ResetEngineState();
  static const std::string folder = (std::filesystem::temp_directory_path() / "kx-shell-bench/").string();
  std::filesystem::create_directories(folder);
  gEngine.dataFolder = gEngine.programFolder = folder;
  gEngine.lineSlots = lines;
  gEngine.lineMask = static_cast<int32_t>(lines >= 32 ? 0xFFFFFFFFu : (1u << lines) - 1);
  gEngine.settings.linesMask = gEngine.lineMask;
  AllocLineContexts();
  for (LineContext* ctx : gEngine.contexts) {
    if (!ctx) continue;
    CreateLineContexts(ctx);
    ctx->privateRecord = std::make_unique<LineRecord>();
    std::memset(ctx->privateRecord.get(), 0, sizeof(LineRecord));
    ctx->statusRecord = ctx->commandRecord = ctx->privateRecord.get();
  }
  gEngine.displayFlags = 1;  // the status mirror is written every step
}

void BM_EngineStep(benchmark::State& state) {
  MakeEngine(static_cast<int>(state.range(0)));
  for (auto _ : state) EngineTick(2);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ResetEngineState();
}
BENCHMARK(BM_EngineStep)->Arg(1)->Arg(4)->Arg(32);

}  // namespace
