#include "client/kxcovpg/bmp_picture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"

namespace kx {

namespace {

constexpr int32_t kMaxSide = 20000;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

// Pixels per metre as tenths of a dot per inch.
int32_t TenthsDpi(int32_t perMetre) { return perMetre > 0 ? static_cast<int32_t>((int64_t{perMetre} * 254 + 500) / 1000) : 0; }

// The picture at its own depth (32 bits become 24), or 0.
HBITMAP ReadPicture(const std::vector<uint8_t>& file, BitmapSize* dimension) {
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return 0;
  const uint32_t dataOffset = Le32(&file[10]);
  const uint32_t headerSize = Le32(&file[14]);
  if (headerSize < 40 || 14 + uint64_t{headerSize} > file.size()) return 0;
  const int32_t width = static_cast<int32_t>(Le32(&file[18]));
  const int32_t rawHeight = static_cast<int32_t>(Le32(&file[22]));
  const uint16_t bits = Le16(&file[28]);
  const uint32_t compression = Le32(&file[30]);
  if (compression != 0) return 0;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return 0;
  if (rawHeight == INT32_MIN) return 0;
  const bool topDown = rawHeight < 0;
  const int32_t height = topDown ? -rawHeight : rawHeight;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return 0;
  dimension->cx = TenthsDpi(static_cast<int32_t>(Le32(&file[38])));
  dimension->cy = TenthsDpi(static_cast<int32_t>(Le32(&file[42])));

  std::vector<RGBQUAD> colours;
  if (bits <= 8) {
    uint32_t used = Le32(&file[46]);
    const uint32_t most = 1u << bits;
    if (used == 0 || used > most) used = most;
    const uint64_t tableAt = 14 + uint64_t{headerSize};
    if (tableAt + uint64_t{used} * 4 > file.size()) return 0;
    colours.resize(used);
    std::memcpy(colours.data(), &file[tableAt], size_t{used} * 4);
  }
  const int64_t sourceRowBytes = (int64_t{width} * bits + 31) / 32 * 4;
  if (dataOffset > file.size() || int64_t(file.size() - dataOffset) < sourceRowBytes * height) return 0;
  const int32_t depth = bits == 32 ? 24 : bits;
  void* rows = nullptr;
  HBITMAP picture = platform::CreateDibSection(width, height, depth, colours.data(),
                                               static_cast<uint32_t>(colours.size()), &rows);
  if (!picture) return 0;
  const int32_t rowBytes = platform::DibRowBytes(width, depth);
  for (int32_t i = 0; i < height; ++i) {
    // The layer's rows are bottom-up, as the file's are unless its height is negative.
    const int32_t sourceRow = topDown ? height - 1 - i : i;
    const uint8_t* from = &file[dataOffset + size_t(sourceRow) * size_t(sourceRowBytes)];
    uint8_t* to = static_cast<uint8_t*>(rows) + size_t(i) * size_t(rowBytes);
    if (bits == 32) {
      for (int32_t x = 0; x < width; ++x) std::memcpy(to + size_t(x) * 3, from + size_t(x) * 4, 3);
    } else {
      std::memcpy(to, from, size_t(sourceRowBytes));
    }
  }
  return picture;
}

}  // namespace

HBITMAP LoadMonochromeBmp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  BitmapSize dimension{};
  HBITMAP picture = ReadPicture(file, &dimension);
  if (!picture) return 0;
  BITMAP shape{};
  platform::GetBitmapObject(picture, &shape);
  const RGBQUAD blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  HBITMAP mono = platform::CreateDibSection(shape.bmWidth, shape.bmHeight, 1, blackWhite, 2, nullptr);
  if (mono) {
    HDC to = platform::CreateCompatibleDc(0);
    HDC from = platform::CreateCompatibleDc(0);
    platform::SelectObject(to, mono);
    platform::SelectObject(from, picture);
    const bool copied = to && from &&
                        platform::BitBlt(to, 0, 0, shape.bmWidth, shape.bmHeight, from, 0, 0, platform::kSrcCopy);
    if (to) platform::DeleteDc(to);
    if (from) platform::DeleteDc(from);
    if (copied) {
      platform::SetBitmapDimension(mono, dimension.cx, dimension.cy, nullptr);
    } else {
      platform::DeleteBitmap(mono);
      mono = 0;
    }
  }
  platform::DeleteBitmap(picture);
  return mono;
}

}  // namespace kx
