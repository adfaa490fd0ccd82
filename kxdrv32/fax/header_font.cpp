#include "kxdrv32/fax/header_font.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace fax {
namespace {

constexpr int kFontIndexBytes = 1032;
constexpr int kBlankGlyphRow = 5968;  // where the blank row is read for rows a glyph does not store
constexpr size_t kMinFontBytes = 2064, kMaxFontBytes = 6128;

std::atomic<const HeaderFont*> gFont{nullptr};

}  // namespace

uint8_t HeaderFont::Byte(uint8_t c, int row, int k) const {
    const int b = row * rowBytes;
    const int first = index[520 + c], end = index[776 + c];
    const int offset = index[8 + 2 * c] | (index[9 + 2 * c] << 8);
    if (b < first || b >= end) return glyphs[size_t(kBlankGlyphRow + k)];
    const size_t at = size_t(offset + b - first + k);
    return at < glyphs.size() ? glyphs[at] : 0;
}

int ParseHeaderFont(std::span<const uint8_t> resource, HeaderFont& font) {
    if (resource.size() < kMinFontBytes || resource.size() > kMaxFontBytes) return -1;
    if (resource[0] != 'K' || resource[1] != 'X') return -1;
    const int width = resource[2] | (resource[3] << 8);
    const int height = resource[4] | (resource[5] << 8);
    if (width <= 0 || width > 64 || height <= 0 || height > 64) return -1;
    font.width = width;
    font.height = height;
    font.rowBytes = (width + 7) / 8;
    std::memcpy(font.index, resource.data(), kFontIndexBytes);
    font.glyphs.assign(std::max(resource.size() - kFontIndexBytes, size_t(kBlankGlyphRow + font.rowBytes)), 0);
    std::copy(resource.begin() + kFontIndexBytes, resource.end(), font.glyphs.begin());
    std::fill_n(font.glyphs.begin() + kBlankGlyphRow, font.rowBytes, uint8_t{0});
    return 0;
}

void InstallHeaderFont(const HeaderFont& font) {
    // The font stays for the process: rendering threads may still hold the one it replaces.
    gFont = new HeaderFont(font);
}

const HeaderFont* EngineHeaderFont() { return gFont.load(); }

}  // namespace fax
