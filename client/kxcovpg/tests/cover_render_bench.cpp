// The cover page's hot path: drawing a template's fields onto a fine page, and the record split and
// join around it.
#include <benchmark/benchmark.h>

#include "client/common/lang_ini.h"
#include "client/kxcovpg/cover_render.h"
#include "client/kxcovpg/tests/cover_page_fixture.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"

namespace kx {
namespace {

// Times two paths over the same sample template: drawing its fields with real values onto a 1728
// by 2200 page, and splitting them into records and joining them again. Setup stays outside the
// timed loops, and DoNotOptimize keeps the compiler from dropping the results.
void BM_DrawCoverFields(benchmark::State& state) {
  TLangFile lang(TLangFile::Build::KxCovPg);
  lang.LoadLangFile("");
  TCoverFieldValues values{};
  values.addressee = "Петров П. П.";
  values.destination = "АО Вектор";
  values.pages = 4;
  values.time = {2026, 5, 1, 4, 14, 30, 0, 0};
  TCoverValueTexts texts(&values, CoverPlaceholders(lang), TFormatSettings{}, 0);
  const TCoverFields fields = testing::SampleFields();
  HBITMAP page = testing::WhitePage(1728, 2200);
  // The page is not cleared between passes, so later ones draw over the ink of the first.
  for (auto _ : state) benchmark::DoNotOptimize(DrawCoverFields(page, 196, fields, texts));
  platform::DeleteBitmap(page);
}
BENCHMARK(BM_DrawCoverFields)->Unit(benchmark::kMillisecond);

void BM_SplitAndJoinCoverFields(benchmark::State& state) {
  TCoverFields fields = testing::SampleFields();
  // The long text takes 41 records of 255 characters, so with the nine short fields each pass
  // handles 50.
  fields.back().text = std::string(10240, 'm');
  for (auto _ : state) {
    std::vector<CoverTagRecord> records = SplitCoverFields(fields);
    benchmark::DoNotOptimize(JoinCoverTags(records, CountJoinedFields(records)));
  }
}
BENCHMARK(BM_SplitAndJoinCoverFields)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kx
