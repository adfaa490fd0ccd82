// The viewer's hot paths on a 20-page fine fax of text-like pages: from opening the document to
// its first page painted on the screen, and the film strip's thumbnails made per second; and the
// 20 pages exported to one PDF and printed (to a PDF file of Qt's, no print system).
// Run by hand: build/bench/kxmanager_viewer_bench
#include <benchmark/benchmark.h>

#include <QPixmap>
#include <QPrinter>

#include <filesystem>

#include "client/common/desktop_app.h"
#include "client/common/lang_unit.h"
#include "kxmanager/load_all_pages.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/page_export.h"
#include "kxmanager/page_printing.h"
#include "kxmanager/page_screen.h"
#include "kxmanager/page_viewer.h"
#include "kxmanager/tests/manager_fixture.h"
#include "kxmanager/tests/qt_app.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {
namespace {

using namespace testing;

constexpr int kPages = 20;
constexpr int kRows = 2200;

// Text-like pages of the library tests' fixture.
bool WriteTextFax(const std::string& path) {
  kxcore32::testing::TiffPageLayout layout;
  layout.height = kRows;
  const std::vector<kxcore32::testing::TiffPageLayout> pages(kPages, layout);
  return kxcore32::testing::WriteTiff(path, pages).size() == kPages;
}

struct TBenchSuite {
  TBenchSuite() {
    App();
    static kx::TDesktopUnits units;
    BindManagerLibraries(suite.program_);
    kx::TIniFile settings(suite.data_ + "movrafax.ini");
    kx::InitLanguage(settings, suite.data_);
    file = suite.Inbox() + "f0000020.tif";
    WriteTextFax(file);
  }
  PrivateSuite suite;
  std::string file;
};

TBenchSuite& Suite() {
  static TBenchSuite suite;
  return suite;
}

// From opening the document to its first page painted at the default 50 %.
void BM_OpenToFirstPageShown(benchmark::State& state) {
  TBenchSuite& s = Suite();
  TPageViewer viewer;
  viewer.DocInfo.ScaleIndex = static_cast<int32_t>(state.range(0));
  TPageScreen screen(viewer, nullptr);
  screen.resize(900, 700);
  QPixmap target(screen.size());
  for (auto _ : state) {
    viewer.ShowDocument(s.file, 1, screen.width());
    screen.render(&target);
    if (viewer.DocInfo.LoadError || viewer.DocInfo.PageCount != kPages) state.SkipWithError("not shown");
  }
  state.SetLabel(ScaleText(viewer.DocInfo.ViewScale));
}
BENCHMARK(BM_OpenToFirstPageShown)->Arg(2)->Arg(0)->Arg(kPageWidthIndex)->Unit(benchmark::kMillisecond);

// One film thumbnail: the page rendered and reduced 24 times.
void BM_FilmThumbnail(benchmark::State& state) {
  TBenchSuite& s = Suite();
  int32_t page = 1;
  for (auto _ : state) {
    const HBITMAP thumbnail = MakeFilmThumbnail(s.file, page, nullptr);
    if (!thumbnail) state.SkipWithError("no thumbnail");
    platform::DeleteBitmap(thumbnail);
    page = page % kPages + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilmThumbnail)->Unit(benchmark::kMillisecond);

// The whole strip of the 20 pages by the loader thread, handed over to the window's thread.
void BM_FilmStripOfTwentyPages(benchmark::State& state) {
  TBenchSuite& s = Suite();
  QObject context;
  for (auto _ : state) {
    int made = 0;
    {
      TLoadAllPagesThread loader(&context, s.file, kPages, [&](int32_t, HBITMAP thumbnail, int32_t) {
        platform::DeleteBitmap(thumbnail);
        ++made;
      });
      while (made < kPages) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_FilmStripOfTwentyPages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 20 pages exported to one PDF through the save-as command's writer.
void BM_ExportTwentyPagesToPdf(benchmark::State& state) {
  TBenchSuite& s = Suite();
  TExportSource source;
  source.File = s.file;
  source.FineResolution = true;
  source.TempFolder = s.suite.data_;
  TSaveAsChoice choice;
  choice.FileName = s.suite.data_ + "export.pdf";
  choice.Type = etPDF;
  choice.FirstPage = 1;
  choice.LastPage = kPages;
  for (auto _ : state) {
    std::filesystem::remove(choice.FileName);
    const TExportResult result = ExportDocument(source, choice, [](const std::string&) { return true; });
    if (!result.error.empty() || !result.failedPages.empty() || result.files.size() != 1) state.SkipWithError("not exported");
  }
  state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_ExportTwentyPagesToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 20 pages printed, each fitted to an A4 sheet, to Qt's PDF printer.
void BM_PrintTwentyPages(benchmark::State& state) {
  TBenchSuite& s = Suite();
  TPrintJob job;
  job.File = s.file;
  job.FileName = "f0000020.tif";
  job.PageCount = job.Last = kPages;
  job.AskFit = [](bool, bool, TPageFit& fit) {
    fit.height = hmShrink;
    return true;
  };
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(s.suite.data_ + "printed.pdf"));
    const TPrintResult result = PrintDocument(printer, job);
    if (!result.ok || result.sheets != kPages) state.SkipWithError("not printed");
  }
  state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_PrintTwentyPages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kxmanager
