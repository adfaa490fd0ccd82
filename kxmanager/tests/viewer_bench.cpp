// The viewer's hot paths on a 20-page fine fax of text-like pages: from opening the document to
// its first page painted on the screen, and the film strip's thumbnails made per second.
// Run by hand: build/bench/kxmanager_viewer_bench
#include <benchmark/benchmark.h>

#include <QPixmap>

#include "client/common/desktop_app.h"
#include "client/common/lang_unit.h"
#include "kxmanager/load_all_pages.h"
#include "kxmanager/manager_libraries.h"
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
constexpr int kWidth = 1728;

// Lines of "text": runs of black and white in bands, as a typed page has.
bool WriteTextFax(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  std::vector<uint8_t> row(kWidth / 8);
  for (int page = 0; page < kPages; ++page) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kRows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 196.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kRows);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, kPages);
    for (int y = 0; y < kRows; ++y) {
      std::fill(row.begin(), row.end(), 0);
      if (y > 150 && y < kRows - 150 && (y % 40) < 24)
        for (int x = 100; x < kWidth - 100;) {
          const int black = 2 + next() % 5, white = 2 + next() % 9;
          for (int i = 0; i < black && x + i < kWidth; ++i) row[(x + i) / 8] |= static_cast<uint8_t>(0x80 >> ((x + i) % 8));
          x += black + white;
        }
      TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return true;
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

}  // namespace
}  // namespace kxmanager
