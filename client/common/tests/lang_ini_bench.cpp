/*
 * Measures the two costs of TLangFile on a generated file: finding one text and loading
 * everything. Both benchmarks write the file through LangFolder, which makes it 1251 with CR LF,
 * so the reader gets the same kind of bytes as from a real language file.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "client/common/lang_ini.h"
#include "client/common/tests/lang_test_support.h"

namespace kx {
namespace {

// A language file the size of a real one: 11 sections of 400 texts; the lookup of a text near
// the end of its section.
void BM_LangIniLookup(benchmark::State& state) {
  testing::LangFolder folder;
  const char* sections[] = {"common", "movrafax", "manager", "logbook", "phonebook", "dll",
                            "scripted", "server", "setup", "uninstall", "movradrv"};
  std::string text;
  for (const char* section : sections) {
    text += "[" + std::string(section) + "]\n";
    for (int i = 0; i < 400; ++i) text += "cText" + std::to_string(i) + "=Текст номер " + std::to_string(i) + "\n";
  }
  TLangFile lang(TLangFile::Build::Programs);
  lang.LoadLangFile(folder.Write("English.lng", text));
  // Writing and loading stay outside the timed loop. [setup] is the ninth section, so 8 * 400 +
  // 399 = 3599 texts stand before this one in the file.
  for (auto _ : state) benchmark::DoNotOptimize(lang.GetLangString("По умолчанию", "cText399", lsSetup));
}
BENCHMARK(BM_LangIniLookup);

void BM_LangIniLoad(benchmark::State& state) {
  testing::LangFolder folder;
  std::string text;
  for (int s = 0; s < 11; ++s) {
    text += "[section" + std::to_string(s) + "]\n";
    for (int i = 0; i < 400; ++i) text += "cText" + std::to_string(i) + "=Текст номер " + std::to_string(i) + "\n";
  }
  std::string file = folder.Write("English.lng", text);
  for (auto _ : state) {
    // A new object for each pass keeps texts of the previous load out of the measurement; its
    // construction and destruction are timed too.
    TLangFile lang(TLangFile::Build::Programs);
    benchmark::DoNotOptimize(lang.LoadLangFile(file));
  }
}
BENCHMARK(BM_LangIniLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kx
