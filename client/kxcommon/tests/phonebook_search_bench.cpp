/*
 * Times SearchAbonentIn on a caller that is missing from a large phone book, which is written once
 * to a temporary folder before the timed loop and removed after it.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/kxabon/book_files.h"
#include "client/kxcommon/phonebook_search.h"

namespace kx {
namespace {

// A caller not in a book of 10000 subscribers: the whole book is compared twice (the 8 -> 7
// retry), as on every unknown call.
void BM_SearchUnknownCallerInLargeBook(benchmark::State& state) {
  char pattern[] = "/tmp/kxsearchbench-XXXXXX";
  TSearchSettings settings;
  settings.dataPath = std::string(mkdtemp(pattern)) + "/";
  settings.country = "7";
  std::filesystem::create_directories(settings.dataPath + "PhoneBooks/Service");
  TBookHeader header;
  NewBookHeader(header, false, 6);
  // The whole book is built in memory, the header followed by the raw records, and written in one
  // go.
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  for (int i = 0; i < 10000; ++i) {
    TAbonRecord record {};
    // Two numbers to an entry, split by a semicolon: i = 1 gives 4950000007;1000001, so both have
    // to be compared.
    SetShortString(record.Phone, std::to_string(4950000000LL + i * 7) + ";" + std::to_string(1000000 + i));
    SetShortString(record.AreaCode, "495");
    SetShortString(record.CountryCode, "7");
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  }
  ReplaceFileAtomically(settings.dataPath + "PhoneBooks/big.bkx", bytes);
  std::string book;
  TAbonRecord entry;
  // With country 7 the second pass looks for 78121112233.
  for (auto _ : state) benchmark::DoNotOptimize(SearchAbonentIn(settings, "88121112233", book, entry, 0));
  std::filesystem::remove_all(settings.dataPath);
}
BENCHMARK(BM_SearchUnknownCallerInLargeBook)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kx
