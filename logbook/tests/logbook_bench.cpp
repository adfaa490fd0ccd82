// The viewer's hot paths on a log book of 10 000 records: from the start of the window to its
// first rows drawn, the reload after the engine appended one record, the load of a journal alone
// (both orders, and a built-in report that reads every record's flags), and the deletion of one
// record through the rewrite of the whole file, and the quick view's page rendered by the cover
// library when the current record changes.
// Run by hand: build/bench/logbook_bench
#include <benchmark/benchmark.h>

#include <chrono>

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QTableView>

#include "client/common/desktop_app.h"
#include "client/common/log_lock.h"
#include "client/common/message_dialogs.h"
#include "client/common/record_file.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/kxlib/log_book_writer.h"
#include "logbook/journal_loader.h"
#include "logbook/log_rewrite.h"
#include "logbook/main_window_lb.h"
#include "logbook/quick_view.h"
#include "kxmanager/tests/manager_fixture.h"
#include "logbook/tests/logbook_fixture.h"

namespace logbook {
namespace {

using namespace testing;

constexpr int kRecords = 10000;

struct TBenchSuite : TSuiteFolder {
  TBenchSuite() {
    kx::testing::App();
    static kx::TDesktopUnits units;
    kx::SetMessageBoxDouble([](const kx::TMessageBoxRequest&) { return kx::mrYes; });
    Fill();
  }
  // The book of `count` sessions, written whole; the last serial handed out is `count`.
  void Fill(int count = kRecords) const {
    TLogBookHeader header;
    kx::InitLogBookHeader(header);
    std::vector<TLogRecord> records;
    records.reserve(count);
    for (int i = 1; i <= count; ++i) {
      TLogRecord record = MakeRecord({"8495" + std::to_string(1000000 + i), static_cast<uint16_t>(i % 3 ? 0 : kLogFlagOutgoing),
                                      static_cast<uint16_t>(i % 7 ? 0 : 16), "", i});
      record.Serial = i;
      record.Pages = 2;
      record.Speed = 14400;
      record.DurationMin = 1;
      records.push_back(record);
    }
    header.LastSerial = count;
    kx::ReplaceFileAtomically(LogBook(), kx::LogBookBytes(header, records));
  }
  void Append(int minute) const {
    auto lock = kx::LockLogBook(false);
    TLogRecord record = MakeRecord({"appended", 0, 0, "", minute});
    kx::AppendLogRecord(record, kx::kLogBookUnlimited, LogBook(), nullptr);
  }
};

TBenchSuite& Suite() {
  static TBenchSuite suite;
  return suite;
}

void Draw(TMainWindowLB& form) {
  QPixmap target(form.ListView1()->viewport()->size());
  form.ListView1()->viewport()->render(&target);
}

// From creating the window to its first screen of rows drawn.
void BM_StartToFirstRowsDrawn(benchmark::State& state) {
  TBenchSuite& s = Suite();
  for (auto _ : state) {
    TMainWindowLB form;
    if (!form.FormCreate({})) state.SkipWithError("no window");
    form.resize(1000, 600);
    form.show();
    Draw(form);
    benchmark::DoNotOptimize(form.Rows1.size());
    form.close();
  }
  state.counters["rows"] = kRecords;
  (void)s;
}
BENCHMARK(BM_StartToFirstRowsDrawn)->Unit(benchmark::kMillisecond)->Iterations(10);

// The engine appended one record: the reload that keeps the view, and the rows drawn again; on a
// book of 100, 10 000 and 100 000 records (in archive mode, so that the book grows). The counters
// split the time into the reload and the drawing, in milliseconds.
void BM_ReloadAfterOneAppendedRecord(benchmark::State& state) {
  TBenchSuite& s = Suite();
  s.Fill(static_cast<int>(state.range(0)));
  TMainWindowLB form;
  if (!form.FormCreate({})) state.SkipWithError("no window");
  form.resize(1000, 600);
  form.show();
  Draw(form);
  int minute = 0;
  double reloadMs = 0, drawMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.Append(++minute);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    form.ReloadKeepingView();
    auto t1 = std::chrono::steady_clock::now();
    Draw(form);
    auto t2 = std::chrono::steady_clock::now();
    reloadMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    drawMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  state.counters["reload"] = reloadMs / state.iterations();
  state.counters["draw"] = drawMs / state.iterations();
  form.close();
}
BENCHMARK(BM_ReloadAfterOneAppendedRecord)->Arg(100)->Arg(kRecords)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

// The load of a journal alone: the general journal oldest or newest first, the outgoing report.
void BM_LoadJournal(benchmark::State& state) {
  TBenchSuite& s = Suite();
  s.Fill();
  TLogBookAccess access;
  access.LogPath = s.LogBook();
  TViewerMode mode;
  TLoadRequest request;
  request.journal = static_cast<int>(state.range(0));
  request.newestFirst = state.range(1) != 0;
  request.filter = ReadJournalFilter(request.journal, mode, 45356.5);
  for (auto _ : state) {
    TLoadResult result = LoadJournal(access, mode, request);
    benchmark::DoNotOptimize(result.rows.size());
  }
}
BENCHMARK(BM_LoadJournal)->Args({kJournalGeneral, 0})->Args({kJournalGeneral, 1})->Args({kJournalOutgoing, 0})
    ->Unit(benchmark::kMillisecond);

// One record deleted: the whole file copied to its temporary beside it and renamed over it.
void BM_DeleteOneRecord(benchmark::State& state) {
  TBenchSuite& s = Suite();
  TLogBookAccess access;
  access.LogPath = s.LogBook();
  TViewerMode mode;
  for (auto _ : state) {
    state.PauseTiming();
    s.Fill();
    TLoadRequest load;
    load.journal = kJournalGeneral;
    const TLoadResult rows = LoadJournal(access, mode, load);
    TRewriteRequest request;
    const RowCacheEntry& row = rows.rows[rows.rows.size() / 2];
    request.targets.push_back({row.RecordNumber, row.Serial, static_cast<int>(rows.rows.size() / 2)});
    request.dataPath = s.Data();
    request.ringLimit = kRecords + 10;
    state.ResumeTiming();
    const TRewriteResult result = RewriteLogBook(access, mode, request);
    if (result.outcome != TRewriteOutcome::kReplaced) state.SkipWithError("not replaced");
  }
}
BENCHMARK(BM_DeleteOneRecord)->Unit(benchmark::kMillisecond)->Iterations(10);

// The current record changed to another received fax: its page 1 rendered with the record's
// values by the cover library and shrunk to the view (two records an iteration).
void BM_QuickViewOnRecordChange(benchmark::State& state) {
  TBenchSuite& s = Suite();
  const std::string first = s.Data() + "In/f0000001.tif", second = s.Data() + "In/f0000002.tif";
  kxmanager::testing::WriteFaxTiff(first, 2, 2200, true, {200, 300, 400});
  kxmanager::testing::WriteFaxTiff(second, 2, 2200, true, {600, 900, 400});
  TMainWindowLB form;
  if (!form.FormCreate({})) state.SkipWithError("no window");
  form.resize(1000, 600);
  form.show();
  TLogRecord a = MakeRecord({"555", kLogFlagNew, 0, first, 1});
  TLogRecord b = MakeRecord({"556", kLogFlagNew, 0, second, 2});
  a.Pages = b.Pages = 2;
  TQuickView* view = form.QuickView();
  for (auto _ : state) {
    if (!view->Render(first, 1, a) || !view->Render(second, 1, b)) state.SkipWithError("no page");
  }
  form.close();
}
BENCHMARK(BM_QuickViewOnRecordChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace logbook
