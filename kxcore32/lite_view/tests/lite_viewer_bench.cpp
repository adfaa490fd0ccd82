// The lite viewer's page cache: a page decoded and reduced on its first showing against the same
// page shown again from the cache, and a quarter turn made from the cached upright page.
// Run by hand: build/bench/kxlview_bench
#include <benchmark/benchmark.h>

#include "client/common/tests/widgets_test_support.h"
#include "kxcore32/lite_view/lite_viewer.h"
#include "kxmanager/tests/manager_fixture.h"

namespace kxlview {
namespace {

struct TBenchDocument {
  TBenchDocument() {
    kx::testing::App();
    file = suite.Inbox() + "f0000001.tif";
    kxmanager::testing::WriteFaxTiff(file, 2, 2200, true, {400, 300, 200});
  }
  kxmanager::testing::PrivateSuite suite;
  std::string file;
};

TBenchDocument& Document() {
  static TBenchDocument* document = new TBenchDocument;
  return *document;
}

void BM_FirstLoadOfAPage(benchmark::State& state) {
  TLiteViewer viewer(nullptr, true, false, "/f:" + Document().file + " /s" + std::to_string(state.range(0)), 0x1FF);
  for (auto _ : state) {
    viewer.ToggleHeader();  // empties the cache; twice leaves the header off
    viewer.ToggleHeader();
  }
  state.SetLabel("two loads an iteration");
}
BENCHMARK(BM_FirstLoadOfAPage)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_PageAgainFromTheCache(benchmark::State& state) {
  TLiteViewer viewer(nullptr, true, false, "/f:" + Document().file + " /s" + std::to_string(state.range(0)), 0x1FF);
  viewer.SetPage(2);
  for (auto _ : state) {
    viewer.SetPage(1);
    viewer.SetPage(2);
  }
  state.SetLabel("two pages an iteration");
}
BENCHMARK(BM_PageAgainFromTheCache)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_QuarterTurnFromTheCachedPage(benchmark::State& state) {
  TLiteViewer viewer(nullptr, true, false, "/f:" + Document().file + " /s4", 0x1FF);
  for (auto _ : state) {
    state.PauseTiming();
    viewer.ToggleHeader();
    viewer.ToggleHeader();
    state.ResumeTiming();
    viewer.SetRotationIndex(1);
    state.PauseTiming();
    viewer.SetRotationIndex(0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_QuarterTurnFromTheCachedPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kxlview
