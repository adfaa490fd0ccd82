// The engine's two hot paths here: one log entry, and one full read of a line's settings from a
// settings file of realistic size held in memory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"

namespace {

void LogLineText(benchmark::State& state) {
  ResetEngineState();
  gEngine.lineSlots = 1;
  gEngine.lineMask = 1;
  AllocLineContexts();
  LineContext* ctx = gEngine.contexts[1];
  ctx->settings.protocolSize = 3000;
  AllocLogRing(ctx);
  const char* text = "AT+FRH=3 response OK after 120 ms on the line, frame FCF_DIS with 8 bytes";
  for (auto _ : state) LogLine(ctx, 0, 1, 0, text);
  ResetEngineState();
}
BENCHMARK(LogLineText);

void ReadLineSettingsFromMemory(benchmark::State& state) {
  ResetEngineState();
  auto folder = std::filesystem::temp_directory_path() / ("kx-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  gEngine.dataFolder = folder.string() + "/";
  {
    std::ofstream ini(gEngine.dataFolder + "movrafax.ini", std::ios::binary);
    // Eight lines' worth of sections, as a busy installation has them.
    for (int line = 1; line <= 8; ++line) {
      for (const char* section : {"Receive", "Send", "Modem", "MovraDrv", "Voice", "Snoop", "TTS"}) {
        ini << "[" << section << line << "]\r\n";
        for (int key = 0; key < 30; ++key) ini << "Key" << key << "=" << key * line << "\r\n";
      }
    }
    ini << "[Receive1]\r\nRings=3\r\nAutoReceive=1\r\n";
  }
  gEngine.settings.fastIniRead = 1;
  gEngine.lineSlots = 1;
  gEngine.lineMask = 1;
  AllocLineContexts();
  LineContext* ctx = gEngine.contexts[1];
  for (auto _ : state) ReadLineSettingsFast(ctx);
  ResetEngineState();
  std::filesystem::remove_all(folder);
}
BENCHMARK(ReadLineSettingsFromMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
