// Page bitmaps for the cover-page tests: white 1-bit fax pages and where their ink lies.
#pragma once

#include <algorithm>
#include <cstring>

#include "platform/gdi/bitmap.h"

namespace kx::testing {

struct TInkBox {
  int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // right and bottom inclusive
  int64_t pixels = 0;
  bool Empty() const { return pixels == 0; }
};

// A white page, index 0 black and 1 white as the fax pages are.
inline HBITMAP WhitePage(int32_t width, int32_t height) {
  const RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  void* bits = nullptr;
  HBITMAP page = platform::CreateDibSection(width, height, 1, colours, 2, &bits);
  if (page) std::memset(bits, 0xFF, size_t(platform::DibRowBytes(width, 1)) * size_t(height));
  return page;
}

class TPageView {
 public:
  explicit TPageView(HBITMAP page) { platform::GetBitmapObject(page, &shape_); }
  int32_t width() const { return shape_.bmWidth; }
  int32_t height() const { return shape_.bmHeight; }
  bool Black(int32_t x, int32_t y) const {
    const auto* row = static_cast<const uint8_t*>(shape_.bmBits) + size_t(shape_.bmHeight - 1 - y) * size_t(shape_.bmWidthBytes);
    return ((row[x / 8] >> (7 - x % 8)) & 1) == 0;
  }
  void SetBlack(int32_t x, int32_t y) {
    auto* row = static_cast<uint8_t*>(shape_.bmBits) + size_t(shape_.bmHeight - 1 - y) * size_t(shape_.bmWidthBytes);
    row[x / 8] = uint8_t(row[x / 8] & ~(0x80 >> (x % 8)));
  }
  // Ink inside [left, right) x [top, bottom).
  TInkBox Ink(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    TInkBox box;
    for (int32_t y = std::max(top, 0); y < std::min(bottom, height()); ++y) {
      for (int32_t x = std::max(left, 0); x < std::min(right, width()); ++x) {
        if (!Black(x, y)) continue;
        ++box.pixels;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
    }
    return box;
  }
  TInkBox Ink() const { return Ink(0, 0, width(), height()); }

 private:
  BITMAP shape_{};
};

}  // namespace kx::testing
