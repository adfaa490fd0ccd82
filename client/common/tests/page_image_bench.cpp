// Drawing a fax page bitmap into a viewer: the A4 fine page (1728 x 2286, 1 bit) shared with Qt
// without a copy and drawn scaled to a view, against making an upright copy first.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include "client/common/page_image.h"
#include "platform/gdi/bitmap.h"

namespace {

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "page_image_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

HBITMAP Page() {
  const RGBQUAD colors[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  void* rows = nullptr;
  HBITMAP page = platform::CreateDibSection(1728, 2286, 1, colors, 2, &rows);
  auto* bytes = static_cast<uint8_t*>(rows);
  const int rowBytes = platform::DibRowBytes(1728, 1);
  for (int y = 0; y < 2286; ++y)
    for (int x = 0; x < rowBytes; ++x) bytes[y * rowBytes + x] = (y / 16 + x) % 7 ? 0xFF : 0x81;
  return page;
}

void BM_DrawPageShared(benchmark::State& state) {
  App();
  const HBITMAP page = Page();
  QImage view(864, 1143, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&view);
    kx::DrawPageBitmap(painter, QRectF(0, 0, 864, 1143), page);
  }
  platform::DeleteBitmap(page);
}
BENCHMARK(BM_DrawPageShared)->Unit(benchmark::kMillisecond);

void BM_DrawPageCopied(benchmark::State& state) {
  App();
  const HBITMAP page = Page();
  QImage view(864, 1143, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&view);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, 864, 1143), kx::PageBitmapImage(page));
  }
  platform::DeleteBitmap(page);
}
BENCHMARK(BM_DrawPageCopied)->Unit(benchmark::kMillisecond);

void BM_ShareRows(benchmark::State& state) {
  App();
  const HBITMAP page = Page();
  for (auto _ : state) benchmark::DoNotOptimize(kx::PageBitmapRows(page).constBits());
  platform::DeleteBitmap(page);
}
BENCHMARK(BM_ShareRows);

}  // namespace
