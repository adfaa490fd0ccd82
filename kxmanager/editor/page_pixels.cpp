/*
 * Reads and writes page pixels in place in the bitmap's own memory, where rows lie bottom-up and a
 * pixel is a palette index or a 24-bit colour. TPageRows turns upright page coordinates into
 * stored values, and TValueOf turns a drawn colour into the value that the page can hold. Drawing
 * code takes a part out as an upright RGB32 picture, paints on it and puts it back through both.
 * The flood fill compares stored values instead of colours and reports the rectangle it touched,
 * so a caller can renew just that area. Coordinates are clipped or checked against the page before
 * a row is addressed.
 */
#include "kxmanager/editor/page_pixels.h"

#include <array>
#include <cstring>
#include <vector>

#include "client/common/page_image.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {

namespace {

// A view of the page's memory that owns nothing, so the bitmap must outlive it. Nothing but the
// info fields may be used while valid is false, because Row() would compute from a null pointer.
// The setters are const since they change the bitmap and not the view.
struct TPageRows {
  BITMAP info{};
  std::array<RGBQUAD, 256> colors{};
  uint32_t colorCount = 0;
  bool valid = false;

  explicit TPageRows(HBITMAP page) {
    valid = platform::GetBitmapObject(page, &info) && info.bmBits;
    // Only pages of up to 8 bits have a colour table; for deeper ones colorCount stays 0, which
    // CopyPageBitmap uses to pass no table.
    if (valid && info.bmBitsPixel <= 8) colorCount = platform::GetDibColorTable(page, 0, 256, colors.data());
  }
  // Page row 0 is the last row in memory: on a page 100 rows high, y = 0 gives stored row 99 and y
  // = 99 gives stored row 0. There is no range check, and the 64-bit product keeps the offset of a
  // large page from overflowing.
  uint8_t* Row(int y) const {
    return static_cast<uint8_t*>(info.bmBits) + static_cast<int64_t>(info.bmHeight - 1 - y) * info.bmWidthBytes;
  }
  uint32_t Value(int x, int y) const {
    const uint8_t* row = Row(y);
    switch (info.bmBitsPixel) {
      // The leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by 5.
      case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
      // Two pixels share a byte, the even x in the high half.
      case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
      case 8: return row[x];
      // The bytes lie blue, green, red, so the value reads 0xRRGGBB, the order that Colour() and
      // TValueOf expect.
      default: return uint32_t{row[3 * x]} | uint32_t{row[3 * x + 1]} << 8 | uint32_t{row[3 * x + 2]} << 16;
    }
  }
  void SetValue(int x, int y, uint32_t value) const {
    uint8_t* row = Row(y);
    switch (info.bmBitsPixel) {
      case 1: {
        const auto bit = static_cast<uint8_t>(0x80u >> (x & 7));
        // The other seven pixels of the byte must survive, so one bit is set or cleared.
        row[x >> 3] = (value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
        break;
      }
      case 4: {
        uint8_t& b = row[x >> 1];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (value & 0xF)) : static_cast<uint8_t>((b & 0x0F) | (value & 0xF) << 4);
        break;
      }
      case 8: row[x] = static_cast<uint8_t>(value); break;
      default:
        row[3 * x] = static_cast<uint8_t>(value);
        row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
    }
  }
  QRgb Colour(uint32_t value) const {
    if (info.bmBitsPixel >= 24) return qRgb(static_cast<int>(value >> 16) & 0xFF, static_cast<int>(value >> 8) & 0xFF, value & 0xFF);
    // An index beyond the colour table shows as black, so the table is not read past its filled
    // entries.
    if (value >= colorCount) return qRgb(0, 0, 0);
    return qRgb(colors[value].rgbRed, colors[value].rgbGreen, colors[value].rgbBlue);
  }
};

// The page value of colours, remembered: a drawn part asks for few colours many times.
class TValueOf {
 public:
  // Finds which of the two values of a 1-bit page is the brighter one, as the table may hold white
  // first. With white at 0 and black at 1, white_ becomes 0. Missing entries count as 0 black and
  // 1 white, and equal brightness chooses 1.
  explicit TValueOf(const TPageRows& rows) : rows_(rows) {
    if (rows.info.bmBitsPixel == 1) {
      const auto brightness = [&](uint32_t i) { return i < rows.colorCount ? qGray(rows.Colour(i)) : (i ? 255 : 0); };
      white_ = brightness(1) >= brightness(0) ? 1 : 0;
    }
  }
  uint32_t operator()(QRgb colour) {
    // Drops the alpha byte, so that equal colours compare equal whatever their alpha.
    colour &= 0xFFFFFF;
    switch (rows_.info.bmBitsPixel) {
      case 1: return qGray(colour) >= 128 ? white_ : 1 - white_;
      case 24: return (colour & 0xFF) | (colour & 0xFF00) | ((colour >> 16) & 0xFF) << 16;
      default: break;
    }
    // Neighbouring pixels mostly repeat a colour, and this saves the table search for them. The
    // start value of last_ has its top byte set, which a masked colour cannot have, so the first
    // call does search.
    if (colour == last_) return lastValue_;
    uint32_t best = 0;
    int64_t bestDistance = INT64_MAX;
    for (uint32_t i = 0; i < rows_.colorCount; ++i) {
      const QRgb c = rows_.Colour(i);
      const int64_t dr = qRed(c) - qRed(colour), dg = qGreen(c) - qGreen(colour), db = qBlue(c) - qBlue(colour);
      const int64_t d = dr * dr + dg * dg + db * db;
      // The smallest squared distance wins; with the strict comparison the lowest index is kept
      // among equal ones.
      if (d < bestDistance) bestDistance = d, best = i;
    }
    last_ = colour;
    lastValue_ = best;
    return best;
  }

 private:
  const TPageRows& rows_;
  uint32_t white_ = 1;
  QRgb last_ = 0xFFFFFFFF;
  uint32_t lastValue_ = 0;
};

}  // namespace

QSize PageSize(HBITMAP page) {
  BITMAP info{};
  if (!platform::GetBitmapObject(page, &info)) return {};
  return {info.bmWidth, info.bmHeight};
}

int PageDepth(HBITMAP page) {
  BITMAP info{};
  return platform::GetBitmapObject(page, &info) ? info.bmBitsPixel : 0;
}

QImage PagePart(HBITMAP page, const QRect& area) {
  const QImage rows = kx::PageBitmapRows(page);
  if (rows.isNull()) return {};
  const QRect part = area.intersected(rows.rect());
  if (part.isEmpty()) return {};
  // The rows lie bottom-up: the part counted from the bottom, then turned upright.
  const QRect stored(part.left(), rows.height() - 1 - part.bottom(), part.width(), part.height());
  return rows.copy(stored).mirrored(false, true).convertToFormat(QImage::Format_RGB32);
}

void PutPagePart(HBITMAP page, const QPoint& topLeft, const QImage& picture) {
  const TPageRows rows(page);
  if (!rows.valid || picture.isNull()) return;
  const QImage rgb = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
  // Clipping is done on the target, and the source is then addressed relative to topLeft. A
  // picture put at x = -5 starts at page column 0 with its own column 5. Without overlap the
  // rectangle is empty and the loops do not run.
  const QRect target = QRect(topLeft, rgb.size()).intersected(QRect(0, 0, rows.info.bmWidth, rows.info.bmHeight));
  TValueOf valueOf(rows);
  for (int y = target.top(); y <= target.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y - topLeft.y()));
    for (int x = target.left(); x <= target.right(); ++x) rows.SetValue(x, y, valueOf(line[x - topLeft.x()]));
  }
}

HBITMAP CopyPageBitmap(HBITMAP page) {
  const TPageRows rows(page);
  if (!rows.valid) return 0;
  void* bits = nullptr;
  const HBITMAP copy = platform::CreateDibSection(rows.info.bmWidth, rows.info.bmHeight, rows.info.bmBitsPixel,
                                                  rows.colorCount ? rows.colors.data() : nullptr, rows.colorCount, &bits);
  if (!copy) return 0;
  // Width and depth are the same in both bitmaps, so the rows have the same byte width and can be
  // copied as one block, still bottom-up.
  std::memcpy(bits, rows.info.bmBits, static_cast<size_t>(rows.info.bmWidthBytes) * rows.info.bmHeight);
  BitmapSize dimension{};
  platform::GetBitmapDimension(page, &dimension);
  platform::SetBitmapDimension(copy, dimension.cx, dimension.cy, nullptr);
  return copy;
}

// Compares width, height and depth only; differing colour tables or dimensions still count as the
// same layout.
bool SamePageLayout(HBITMAP a, HBITMAP b) {
  BITMAP x{}, y{};
  return platform::GetBitmapObject(a, &x) && platform::GetBitmapObject(b, &y) && x.bmWidth == y.bmWidth &&
         x.bmHeight == y.bmHeight && x.bmBitsPixel == y.bmBitsPixel;
}

QRgb PagePixel(HBITMAP page, int x, int y) {
  const TPageRows rows(page);
  // A point outside the page reads as white, so callers need no range check of their own.
  if (!rows.valid || x < 0 || y < 0 || x >= rows.info.bmWidth || y >= rows.info.bmHeight) return qRgb(255, 255, 255);
  return rows.Colour(rows.Value(x, y));
}

namespace {

// Scan-line fill of the 4-connected area of `old` values around (x, y): a run of the row is
// filled, then the rows above and below are seeded along it; no recursion.
template <class Get, class SetRun>
QRect FillArea(int width, int height, int x, int y, uint32_t old, Get get, SetRun setRun) {
  std::vector<QPoint> seeds{{x, y}};
  int left = x, right = x, top = y, bottom = y;
  while (!seeds.empty()) {
    const QPoint seed = seeds.back();
    seeds.pop_back();
    const int sy = seed.y();
    // Another run may have filled this seed since it was pushed. The loop ends only because setRun
    // makes get() stop returning `old`, so the fill value must differ from `old`.
    if (get(seed.x(), sy) != old) continue;
    int a = seed.x(), b = seed.x();
    while (a > 0 && get(a - 1, sy) == old) --a;
    while (b < width - 1 && get(b + 1, sy) == old) ++b;
    setRun(a, b, sy);
    left = std::min(left, a), right = std::max(right, b), top = std::min(top, sy), bottom = std::max(bottom, sy);
    for (const int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= height) continue;
      bool inRun = false;
      for (int i = a; i <= b; ++i) {
        const bool match = get(i, ny) == old;
        // One seed per run of matches is enough, since it spreads both ways when popped. If the
        // run above matches at columns 3, 4 and 7, seeds go to 3 and 7.
        if (match && !inRun) seeds.emplace_back(i, ny);
        inRun = match;
      }
    }
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

QRect FloodFillPage(HBITMAP page, int x, int y, QRgb colour) {
  const TPageRows rows(page);
  const int width = rows.info.bmWidth, height = rows.info.bmHeight;
  if (!rows.valid || x < 0 || y < 0 || x >= width || y >= height) return {};
  TValueOf valueOf(rows);
  const uint32_t old = rows.Value(x, y), fill = valueOf(colour);
  // Besides saving work, this keeps FillArea from running forever on pixels that would still match
  // after being filled.
  if (old == fill) return {};
  if (rows.info.bmBitsPixel == 1) {
    // Fax pages: bits read directly and runs filled a byte at a time.
    auto get = [&](int px, int py) { return uint32_t(rows.Row(py)[px >> 3] >> (7 - (px & 7))) & 1u; };
    // Single pixels are set up to the byte borders and whole bytes between them. For columns 3 to
    // 20, the loops set 3 to 7 and 20 down to 16, and the memset writes the one byte for 8 to 15.
    // A run within one byte is used up by the loops.
    auto setRun = [&](int a, int b, int py) {
      uint8_t* row = rows.Row(py);
      while (a <= b && (a & 7)) rows.SetValue(a++, py, fill);
      while (b >= a && ((b + 1) & 7)) rows.SetValue(b--, py, fill);
      if (a <= b) std::memset(row + (a >> 3), fill ? 0xFF : 0x00, static_cast<size_t>((b - a + 1) >> 3));
    };
    return FillArea(width, height, x, y, old, get, setRun);
  }
  auto get = [&](int px, int py) { return rows.Value(px, py); };
  auto setRun = [&](int a, int b, int py) {
    for (int i = a; i <= b; ++i) rows.SetValue(i, py, fill);
  };
  return FillArea(width, height, x, y, old, get, setRun);
}

QImage BlackAndWhite(const QImage& picture) {
  QImage out = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    // The test is for pure white, unlike the half-brightness rule of TValueOf: a grey of 254
    // becomes black here, but would become white there.
    for (int x = 0; x < out.width(); ++x) line[x] = (line[x] & 0xFFFFFF) == 0xFFFFFF ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
  }
  return out;
}

}  // namespace kxmanager
