// The compile of a typed command: the script is read from its start on every compile, so the cost
// grows with the sections before the caller's one. A script of 50 sections of 20 commands, the
// command in the last section, and the special blocks compiled on entering a section.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/voice/script_engine.h"
#include "platform/testing/test_env.h"

namespace {

struct Bench {
    Bench() {
        ResetEngineState();
        gEngine.lineSlots = 1;
        gEngine.lineMask = 1;
        AllocLineContexts();
        ctx = gEngine.contexts[1];
        path = folder.path() + "/bench.kxa";
        std::ofstream out(path);
        for (int s = 0; s < 50; ++s) {
            out << "[Section" << s << "]\n=MODE 2 greeting.wav\n=BEGIN\nPLAY menu.wav\nWAIT_CMD 10\n=DEFAULT 3\nPLAY again.wav\n";
            for (int c = 10; c < 30; ++c)
                out << "=" << c << "\n; command " << c << "\nPLAY \"item " << c << ".wav\" 0\nSET_VAR %1 %DTMF\nGOTO Section"
                    << (s + 1) % 50 << " 5\n";
        }
        session = std::make_unique<voice::ScriptSession>(ctx, nullptr, path);
        ctx->script->sectionName = "SECTION49";
        ctx->script->commandCode = "MODE";
        voice::CompileScriptCommand(ctx, 0);
    }
    ~Bench() {
        session.reset();
        ResetEngineState();
    }
    platform::testing::TempFolder folder;
    std::string path;
    LineContext* ctx = nullptr;
    std::unique_ptr<voice::ScriptSession> session;
};

void KeyedCompileInTheLastSection(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        std::string left;
        benchmark::DoNotOptimize(voice::CompileTypedKeys(b.ctx, "29", &left));
    }
    state.SetLabel("5.6k lines before the command");
}
BENCHMARK(KeyedCompileInTheLastSection)->Unit(benchmark::kMicrosecond);

void EnteringTheLastSection(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.ctx->script->commandCode = "MODE";
        voice::CompileScriptCommand(b.ctx, 0);
        b.ctx->script->commandCode.clear();
        benchmark::DoNotOptimize(voice::CompileScriptCommand(b.ctx, 0));
    }
}
BENCHMARK(EnteringTheLastSection)->Unit(benchmark::kMicrosecond);

}  // namespace
