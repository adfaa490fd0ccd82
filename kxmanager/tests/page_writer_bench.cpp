// Saving one edited page of a 10-page colour JPEG document: the page writer as the editor calls
// it (the other nine pages pass their coded data through), against coding every page anew as a
// writer that decodes and encodes each page does.
// Run by hand: build/bench/kxmanager_page_writer_bench
#include <benchmark/benchmark.h>

#include "client/common/desktop_app.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/page_writer.h"
#include "kxmanager/tests/manager_fixture.h"
#include "kxmanager/tests/qt_app.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {
namespace {

using namespace testing;

constexpr int kPages = 10;
constexpr int kEdited = 5;

struct TBenchSuite {
  TBenchSuite() {
    App();
    static kx::TDesktopUnits units;
    BindManagerLibraries(suite.program_);
    source = suite.data_ + "colour.tif";
    target = suite.data_ + "saved.tif";
    WriteJpegTiff(source, kPages, 40);
  }
  PrivateSuite suite;
  std::string source, target;
};

TBenchSuite& Suite() {
  static TBenchSuite suite;
  return suite;
}

// The page as the editor holds it: loaded once, with the loader's attributes.
HBITMAP LoadPage(const std::string& file, int32_t page, uint32_t& attributes) {
  HBITMAP bitmap = 0;
  const int64_t loaded = Exports.HBitmapFaxPageLoad(file.c_str(), &bitmap, page, 0);
  attributes = static_cast<uint32_t>(static_cast<uint64_t>(loaded) >> 32);
  return bitmap;
}

void BM_SaveOneEditedPagePassingTheOthersThrough(benchmark::State& state) {
  TBenchSuite& s = Suite();
  std::vector<TPageSource> pages = AllPages(kPages);
  TPageSource& edited = pages[kEdited - 1];
  edited.bitmap = LoadPage(s.source, kEdited, edited.attributes);
  for (auto _ : state)
    if (!WritePages(s.source, pages, s.target, "", false).ok) state.SkipWithError("not written");
  platform::DeleteBitmap(edited.bitmap);
}
BENCHMARK(BM_SaveOneEditedPagePassingTheOthersThrough)->Unit(benchmark::kMillisecond);

void BM_SaveCodingEveryPageAnew(benchmark::State& state) {
  TBenchSuite& s = Suite();
  for (auto _ : state) {
    std::vector<TPageSource> pages = AllPages(kPages);
    for (int32_t page = 1; page <= kPages; ++page)
      pages[page - 1].bitmap = LoadPage(s.source, page, pages[page - 1].attributes);
    if (!WritePages(s.source, pages, s.target, "", false).ok) state.SkipWithError("not written");
    for (const TPageSource& p : pages) platform::DeleteBitmap(p.bitmap);
  }
}
BENCHMARK(BM_SaveCodingEveryPageAnew)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kxmanager
