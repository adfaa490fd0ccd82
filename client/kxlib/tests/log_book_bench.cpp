// The session end's own cost in the log book: one record appended under the lock into a full ring
// of the default 10000 records, and a result code's text.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "client/common/lang_ini.h"
#include "client/common/log_book_file.h"
#include "client/common/record_file.h"
#include "client/common/log_lock.h"
#include "client/kxlib/error_texts.h"
#include "client/kxlib/log_book_writer.h"

namespace kx {
namespace {

void BM_AppendIntoFullRing(benchmark::State& state) {
  char pattern[] = "/tmp/kxlib-bench-XXXXXX";
  std::string root = mkdtemp(pattern);
  std::filesystem::create_directories(root + "/run");
  setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
  std::string path = root + "/Service/logbook.mlg";
  TLogBookHeader header {};
  header.LastSerial = 10000;
  header.NextSlot = 1;
  std::filesystem::create_directories(root + "/Service");
  ReplaceFileAtomically(path, LogBookBytes(header, std::vector<TLogRecord>(10000)));
  TLogRecord record {};
  for (auto _ : state) {
    auto lock = LockLogBook(false);
    benchmark::DoNotOptimize(AppendLogRecord(record, 10000, path));
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_AppendIntoFullRing)->Unit(benchmark::kMicrosecond);

void BM_ErrorMessageText(benchmark::State& state) {
  TLangFile lang(TLangFile::Build::Programs);
  lang.LoadLangFile("");
  uint8_t buffer[256];
  uint32_t code = 0;
  for (auto _ : state) {
    StoreErrorMessage(ErrorMessageText(lang, code), buffer, 255);
    code = (code + 7) % 200;
    benchmark::DoNotOptimize(buffer[0]);
  }
}
BENCHMARK(BM_ErrorMessageText);

}  // namespace
}  // namespace kx
