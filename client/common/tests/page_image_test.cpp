#include "client/common/page_image.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "client/common/tests/widgets_test_support.h"
#include "platform/gdi/bitmap.h"

namespace kx {
namespace {

// A bitmap whose top-left pixel (the last row in memory) and bottom-right pixel are marked.
HBITMAP MarkedBitmap(int bits, void** rows) {
  const RGBQUAD colors[16] = {{255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 255, 0}};
  return platform::CreateDibSection(20, 10, bits, bits == 24 ? nullptr : colors, bits == 24 ? 0 : 1u << std::min(bits, 4),
                                    rows);
}

void Mark(int bits, uchar* rows, int rowBytes, int x, int storedRow, int colour) {
  uchar* row = rows + storedRow * rowBytes;
  switch (bits) {
    case 1: row[x / 8] |= static_cast<uchar>(0x80 >> (x % 8)); break;
    case 4: row[x / 2] |= static_cast<uchar>((x & 1) ? colour : colour << 4); break;
    case 8: row[x] = static_cast<uchar>(colour); break;
    case 24: row[3 * x] = 0; row[3 * x + 1] = 0; row[3 * x + 2] = colour == 2 ? 255 : 0; break;
  }
}

TEST(PageImage, BitmapsAreSharedWithoutCopyAndDrawnUpright) {
  testing::App();
  for (int bits : {1, 4, 8, 24}) {
    void* rows = nullptr;
    const HBITMAP bitmap = MarkedBitmap(bits, &rows);
    ASSERT_NE(bitmap, 0u) << bits;
    const int rowBytes = platform::DibRowBytes(20, bits);
    if (bits == 24) std::memset(rows, 0xFF, static_cast<size_t>(rowBytes) * 10);
    Mark(bits, static_cast<uchar*>(rows), rowBytes, 0, 9, bits == 1 ? 1 : 2);  // top-left of the picture
    Mark(bits, static_cast<uchar*>(rows), rowBytes, 19, 0, 1);                 // bottom-right

    const QImage shared = PageBitmapRows(bitmap);
    ASSERT_FALSE(shared.isNull()) << bits;
    if (bits != 4) {
      EXPECT_EQ(shared.constBits(), rows) << bits << ": the rows are the bitmap's own";
    }

    const QImage upright = PageBitmapImage(bitmap);
    const QColor topLeft = bits == 1 ? Qt::black : Qt::red;
    EXPECT_EQ(upright.pixelColor(0, 0), topLeft) << bits;
    EXPECT_EQ(upright.pixelColor(19, 9), QColor(Qt::black)) << bits;
    EXPECT_EQ(upright.pixelColor(10, 5), QColor(Qt::white)) << bits;

    QImage canvas(40, 20, QImage::Format_RGB32);
    canvas.fill(Qt::green);
    QPainter painter(&canvas);
    ASSERT_TRUE(DrawPageBitmap(painter, QRectF(0, 0, 40, 20), bitmap));
    painter.end();
    EXPECT_EQ(canvas.pixelColor(0, 0), topLeft) << bits;
    EXPECT_EQ(canvas.pixelColor(39, 19), QColor(Qt::black)) << bits;
    EXPECT_EQ(canvas.pixelColor(20, 10), QColor(Qt::white)) << bits;
    platform::DeleteBitmap(bitmap);
  }
  EXPECT_TRUE(PageBitmapRows(12345).isNull());
}

TEST(PageImage, APartOfTheBitmapIsDrawnFromItsUprightCoordinates) {
  testing::App();
  void* rows = nullptr;
  const HBITMAP bitmap = MarkedBitmap(8, &rows);
  const int rowBytes = platform::DibRowBytes(20, 8);
  Mark(8, static_cast<uchar*>(rows), rowBytes, 10, 9 - 2, 2);  // picture pixel (10, 2)
  QImage canvas(4, 4, QImage::Format_RGB32);
  canvas.fill(Qt::green);
  QPainter painter(&canvas);
  DrawPageBitmap(painter, QRectF(0, 0, 4, 4), bitmap, QRectF(10, 2, 4, 4));
  painter.end();
  EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(canvas.pixelColor(1, 1), QColor(Qt::white));
  platform::DeleteBitmap(bitmap);
}

}  // namespace
}  // namespace kx
