// Drawing the main window's background gradient on screens of 1920 x 1080 and 3840 x 2160, with
// the default radius (800) and with the largest one (the screen's width). Memory: the bitmap is
// the only buffer; the peak resident size of the process is reported beside it. The reference is
// the design's own way: a table of (width + 1)² grained distances built once, then looked up.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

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
// The reference: the distance table of the screen's width squared, built at start-up (timed as
// its own counter) and looked up per pixel.
void DrawGradientFromTable(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const int radius = state.range(2) == 0 ? 800 : width;
  const size_t side = static_cast<size_t>(width) + 1;
  const auto built = std::chrono::steady_clock::now();
  std::vector<int32_t> table(side * side);
  for (size_t i = 0; i < side; ++i)
    for (size_t j = 0; j < side; ++j) table[i * side + j] = movrafax::GrainedDistance(int(j), int(i));
  const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - built).count();
  QImage bitmap(width, height, QImage::Format_RGB888);
  const QRgb edge = qRgb(80, 100, 140), centre = qRgb(167, 177, 197);
  const int cx = width / 3, cy = height / 3;
  for (auto _ : state) {
    bitmap.fill(QColor(edge));
    for (int y = std::max(0, cy - radius); y <= std::min(height - 1, cy + radius); ++y) {
      uchar* row = bitmap.scanLine(y);
      for (int x = std::max(0, cx - radius); x <= std::min(width - 1, cx + radius); ++x) {
        const int m = table[size_t(std::abs(cx - x)) * side + size_t(std::abs(cy - y))];
        if (m >= radius) continue;
        uchar* pixel = row + 3 * x;
        pixel[0] = uchar(std::abs(qRed(centre) - m * (qRed(centre) - qRed(edge)) / radius));
        pixel[1] = uchar(std::abs(qGreen(centre) - m * (qGreen(centre) - qGreen(edge)) / radius));
        pixel[2] = uchar(std::abs(qBlue(centre) - m * (qBlue(centre) - qBlue(edge)) / radius));
      }
    }
    benchmark::DoNotOptimize(bitmap.constBits());
  }
  state.counters["table_MiB"] = static_cast<double>(table.size() * sizeof(int32_t)) / (1024.0 * 1024.0);
  state.counters["table_build_ms"] = buildMs;
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentKiB()) / 1024.0;
}

BENCHMARK(DrawGradientOnScreen)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMillisecond);
// After the others: its table raises the peak resident size they report.
BENCHMARK(DrawGradientFromTable)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
