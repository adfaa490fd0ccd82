#include "client/common/page_image.h"

#include <QPainter>

#include <vector>

#include "platform/gdi/bitmap.h"

namespace kx {

namespace {

QList<QRgb> ColorTable(HBITMAP bitmap, int bitsPerPixel) {
  std::vector<RGBQUAD> colors(size_t{1} << bitsPerPixel);
  const uint32_t count = platform::GetDibColorTable(bitmap, 0, static_cast<uint32_t>(colors.size()), colors.data());
  QList<QRgb> table;
  for (uint32_t i = 0; i < count; ++i) table.append(qRgb(colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue));
  while (table.size() < static_cast<qsizetype>(colors.size())) table.append(qRgb(0, 0, 0));
  return table;
}

// Two pixels a byte, high nibble first, to one a byte.
QImage ExpandFourBit(const BITMAP& info, const QList<QRgb>& table) {
  QImage image(info.bmWidth, info.bmHeight, QImage::Format_Indexed8);
  image.setColorTable(table);
  const auto* rows = static_cast<const uchar*>(info.bmBits);
  for (int y = 0; y < info.bmHeight; ++y) {
    const uchar* in = rows + static_cast<qsizetype>(y) * info.bmWidthBytes;
    uchar* out = image.scanLine(y);
    for (int x = 0; x < info.bmWidth; ++x) out[x] = (x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4);
  }
  return image;
}

}  // namespace

QImage PageBitmapRows(HBITMAP bitmap) {
  BITMAP info{};
  if (!platform::GetBitmapObject(bitmap, &info) || !info.bmBits) return {};
  auto* bits = static_cast<uchar*>(info.bmBits);
  switch (info.bmBitsPixel) {
    case 1:
    case 8: {
      QImage image(bits, info.bmWidth, info.bmHeight, info.bmWidthBytes,
                   info.bmBitsPixel == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
      image.setColorTable(ColorTable(bitmap, info.bmBitsPixel));
      return image;
    }
    case 4:
      return ExpandFourBit(info, ColorTable(bitmap, 4));
    case 24:
      // The rows hold blue, green, red.
      return QImage(bits, info.bmWidth, info.bmHeight, info.bmWidthBytes, QImage::Format_BGR888);
    default:
      return {};
  }
}

bool DrawPageBitmap(QPainter& painter, const QRectF& target, HBITMAP bitmap, const QRectF& source) {
  const QImage rows = PageBitmapRows(bitmap);
  if (rows.isNull()) return false;
  QRectF part = source.isNull() ? QRectF(rows.rect()) : source;
  // The same part counted from the bottom, where the rows begin.
  const QRectF stored(part.left(), rows.height() - part.bottom(), part.width(), part.height());
  painter.save();
  if (target.width() < part.width() || target.height() < part.height())
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.translate(target.left(), target.bottom());
  painter.scale(1, -1);
  painter.drawImage(QRectF(0, 0, target.width(), target.height()), rows, stored);
  painter.restore();
  return true;
}

QImage PageBitmapImage(HBITMAP bitmap) { return PageBitmapRows(bitmap).mirrored(false, true); }

}  // namespace kx
