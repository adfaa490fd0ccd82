// The settings reads of the engine and the settings dialogs: a few hundred keys from one file of
// a few hundred sections, and single-key writes.
#include "platform/ini/ini.h"

#include "platform/testing/test_env.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

std::string SettingsText() {
    std::string text;
    for (int line = 0; line <= 32; ++line) {
        for (const char* base : {"Receive", "Modem", "MovraDrv", "Voice", "Snoop"}) {
            text += "[" + std::string(base) + std::to_string(line) + "]\r\n";
            for (int k = 0; k < 40; ++k) text += "Setting" + std::to_string(k) + "=" + std::to_string(k * 7) + "\r\n";
        }
    }
    return text;
}

void BM_SnapshotParse(benchmark::State& state) {
    const std::string text = SettingsText();
    for (auto _ : state) benchmark::DoNotOptimize(platform::IniSnapshot::Parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SnapshotParse);

void BM_SnapshotReadInt(benchmark::State& state) {
    auto snapshot = platform::IniSnapshot::Parse(SettingsText());
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(snapshot->ReadInt("MovraDrv17", "Setting" + std::to_string(i++ % 40), 0));
    }
}
BENCHMARK(BM_SnapshotReadInt);

void BM_FileReadStringUnchangedFile(benchmark::State& state) {
    platform::testing::TempFolder folder;
    const std::string path = folder / "movrafax.ini";
    std::ofstream(path, std::ios::binary) << SettingsText();
    platform::IniFile file(path);
    for (auto _ : state) benchmark::DoNotOptimize(file.ReadString("Voice3", "Setting12", ""));
}
BENCHMARK(BM_FileReadStringUnchangedFile);

void BM_FileWriteString(benchmark::State& state) {
    platform::testing::TempFolder folder;
    const std::string path = folder / "movrafax.ini";
    std::ofstream(path, std::ios::binary) << SettingsText();
    platform::IniFile file(path);
    int i = 0;
    for (auto _ : state) file.WriteString("Receive1", "AutoReceive", std::to_string(i++ & 1));
}
BENCHMARK(BM_FileWriteString);

}  // namespace
