// The phone book's hot paths on a 20 000-record protected book: from opening it in the window's
// list to its first rows painted, and sorting its items by name; and a search of all books over
// twenty books of 5000 records, in the book layer and through the window's search dialog.
// Run by hand: build/bench/phonedesk_bench
#include <benchmark/benchmark.h>

#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include "phonedesk/book_search.h"
#include "phonedesk/list_items.h"
#include "phonedesk/tests/form_fixture.h"

namespace phonedesk {
namespace {

using namespace testing;

constexpr int kRecords = 20000;

// The suites live to the end of the run (the window outlives every benchmark); their folders,
// some hundred megabytes, go when the run ends.
void RemoveAtExit(const std::string& folder) {
  static std::vector<std::string>* folders = [] {
    auto* list = new std::vector<std::string>;
    std::atexit([] {
      for (const std::string& f : *folders) fs::remove_all(f);
    });
    return list;
  }();
  folders->push_back(folder);
}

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
    RemoveAtExit(suite.objects_.folder().path());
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

constexpr int kSearchBooks = 20;
constexpr int kSearchRecords = 5000;

// Twenty books in the books folder; "4999" is in one last name of each.
struct TSearchSuite {
  TSearchSuite() {
    RemoveAtExit(suite.objects_.folder().path());
    for (int b = 0; b < kSearchBooks; ++b) {
      std::vector<TAbonRecord> records;
      records.reserve(kSearchRecords);
      for (int i = 0; i < kSearchRecords; ++i) {
        TSubscriber s("Фамилия" + std::to_string(i), "Имя" + std::to_string(i % 97), std::to_string(5000000 + i));
        s.company = "Организация " + std::to_string(i % 311);
        records.push_back(RecordOf(s));
      }
      WriteBook(suite.Books() + "Книга " + std::to_string(b) + ".bkx", records);
    }
    suite.Settings({{"Spr", "NameSpr", suite.Books() + "Книга 0.bkx"}});
    suite.Start();
  }
  FormSuite suite;
};

TSearchSuite& SearchSuite() {
  static TSearchSuite* suite = new TSearchSuite;
  return *suite;
}

void BM_FindInAllBooks(benchmark::State& state) {
  TSearchSuite& s = SearchSuite();
  TSearchQuery query;
  query.field = sfLastName;
  query.text = "4999";
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const std::string& book : OtherSearchBooks(s.suite.form->Folders, "")) {
      std::vector<TBookMatch> matches;
      FindRecordsInBook(book, query, matches);
      found += matches.size();
    }
  }
  state.counters["found"] = static_cast<double>(found);
  state.counters["records"] = kSearchBooks * kSearchRecords;
}
BENCHMARK(BM_FindInAllBooks)->Unit(benchmark::kMillisecond);

// From the dialog's OK to the found records shown in the result list.
void BM_SearchAllBooksInTheWindow(benchmark::State& state) {
  TSearchSuite& s = SearchSuite();
  Tfm1& form = *s.suite.form;
  auto* view = form.findChild<QTableView*>("Spis_spr");
  for (auto _ : state) {
    Answer({[](QDialog& d) {
      d.findChild<QTabWidget*>("pagecontrol")->setCurrentIndex(0);
      d.findChild<QRadioButton*>("ffild1")->click();
      d.findChild<QRadioButton*>("Fpath1")->click();
      TypeInto(d, "model", "4999");
      d.findChild<QPushButton*>("OKBtn")->click();
    }});
    view->setFocus();
    form.s_findExecute();  // returns once the last book is searched
  }
  state.counters["found"] = static_cast<double>(form.Lists[1].items.size());
}
BENCHMARK(BM_SearchAllBooksInTheWindow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace phonedesk
