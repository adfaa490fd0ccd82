// The phone book's hot paths on a 20 000-record protected book: from opening it in the window's
// list to its first rows painted, and sorting its items by name.
// Run by hand: build/bench/phonedesk_bench
#include <benchmark/benchmark.h>

#include <QPixmap>
#include <QTableView>

#include "phonedesk/list_items.h"
#include "phonedesk/tests/form_fixture.h"

namespace phonedesk {
namespace {

using namespace testing;

constexpr int kRecords = 20000;

struct TBenchSuite {
  TBenchSuite() {
    std::vector<TAbonRecord> records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      // Names in no order, as a book filled over the years holds them.
      const int n = static_cast<int>((static_cast<uint64_t>(i) * 7919u) % kRecords);
      TSubscriber s("Фамилия" + std::to_string(n), "Имя" + std::to_string(i % 97), std::to_string(5000000 + n));
      s.company = "Организация " + std::to_string(i % 311);
      records.push_back(RecordOf(s));
    }
    book = suite.Books() + "Большой.bkx";
    WriteBook(book, records);
    WriteBook(suite.Books() + "Малый.bkx", Subscribers({{"Один"}}));
    suite.Settings({{"Spr", "NameSpr", suite.Books() + "Малый.bkx"}});
    suite.Start();
    suite.form->resize(900, 600);
    suite.form->OpenBookInList(book, 0, 0);
  }
  FormSuite suite;
  std::string book;
};

TBenchSuite& Suite() {
  static TBenchSuite* suite = new TBenchSuite;
  return *suite;
}

void BM_OpenBookToFirstRowsShown(benchmark::State& state) {
  TBenchSuite& s = Suite();
  Tfm1& form = *s.suite.form;
  auto* view = form.findChild<QTableView*>("Spis_spr");
  QPixmap target(view->viewport()->size());
  for (auto _ : state) {
    form.Lists[0].bookPath.clear();
    form.OpenBookInList(s.book, 0, 0);
    view->viewport()->render(&target);
    benchmark::DoNotOptimize(form.Lists[0].items.size());
  }
  state.counters["records"] = static_cast<double>(form.Lists[0].items.size());
}
BENCHMARK(BM_OpenBookToFirstRowsShown)->Unit(benchmark::kMillisecond);

void BM_SortByName(benchmark::State& state) {
  TBenchSuite& s = Suite();
  const std::vector<TAbItem> loaded = s.suite.form->Lists[0].items;
  TListRules rules;
  rules.sortfi = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TAbItem> items = loaded;
    state.ResumeTiming();
    SortItems(items, state.range(0), rules);
    benchmark::DoNotOptimize(items.data());
  }
}
BENCHMARK(BM_SortByName)->Arg(2)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace phonedesk
