// Drawing the main window's background gradient on screens of 1920 x 1080 and 3840 x 2160, with
// the default radius (800) and with the largest one (the screen's width). Memory: the bitmap is
// the only buffer; the peak resident size of the process is reported beside it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QImage>

#include "movrafax/background_gradient.h"

namespace {

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void DrawGradientOnScreen(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const int radius = state.range(2) == 0 ? 800 : width;
  QImage bitmap(width, height, QImage::Format_RGB888);
  for (auto _ : state) {
    movrafax::DrawGradient(bitmap, width / 3, radius, qRgb(80, 100, 140), qRgb(167, 177, 197), height / 3);
    benchmark::DoNotOptimize(bitmap.constBits());
  }
  state.counters["bitmap_MiB"] = static_cast<double>(bitmap.sizeInBytes()) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentKiB()) / 1024.0;
  state.SetItemsProcessed(state.iterations() * int64_t{width} * height);
}
BENCHMARK(DrawGradientOnScreen)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
