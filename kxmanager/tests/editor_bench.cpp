// The editor's heavy operations on full fax pages: flood fill of a whole fine page, an undo
// snapshot of a colour page, and a drag of a large floating selection (lift, moves, paste).
// Run by hand: build/bench/kxmanager_editor_bench
#include <benchmark/benchmark.h>

#include <cstring>

#include "kxmanager/editor/page_editor.h"
#include "kxmanager/editor/page_pixels.h"
#include "kxmanager/tests/qt_app.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {
namespace {

HBITMAP Page(int bits, uint8_t fill) {
  const RGBQUAD colors[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  void* rows = nullptr;
  const HBITMAP page = platform::CreateDibSection(1728, 2200, bits, bits == 1 ? colors : nullptr, bits == 1 ? 2 : 0, &rows);
  std::memset(rows, fill, static_cast<size_t>(platform::DibRowBytes(1728, bits)) * 2200);
  return page;
}

void BM_FloodFillOfAWholeFinePage(benchmark::State& state) {
  const HBITMAP page = Page(1, 0xFF);
  bool black = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FloodFillPage(page, 864, 1100, black ? qRgb(0, 0, 0) : qRgb(255, 255, 255)));
    black = !black;
  }
  platform::DeleteBitmap(page);
}
BENCHMARK(BM_FloodFillOfAWholeFinePage)->Unit(benchmark::kMillisecond);

void BM_UndoSnapshotOfAColourPage(benchmark::State& state) {
  const HBITMAP page = Page(24, 0x80);
  TUndoRing ring;
  for (auto _ : state) ring.Push(page);
  platform::DeleteBitmap(page);
}
BENCHMARK(BM_UndoSnapshotOfAColourPage)->Unit(benchmark::kMillisecond);

void BM_DragOfALargeSelection(benchmark::State& state) {
  testing::App();
  TPageEditor editor;
  editor.SetPage(Page(1, 0xFF));
  editor.Transparent = false;
  for (auto _ : state) {
    editor.SelectTool(dtSelection);
    editor.MouseDown({100, 100}, false, false);
    editor.MouseMove({1500, 1900}, false, false);
    editor.MouseUp({1500, 1900}, false, false);
    editor.MouseDown({800, 800}, false, false);
    for (int step = 1; step <= 10; ++step) editor.MouseMove({800 + 10 * step, 800 + 10 * step}, false, false);
    editor.MouseUp({900, 900}, false, false);
    editor.CommitPending();
  }
}
BENCHMARK(BM_DragOfALargeSelection)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kxmanager
