// The bitmap font of the header line and the report faxes: kxcore32's FONT_R (Cyrillic glyphs
// in Windows-1251), a 1032-byte index (magic "KX", glyph width and height, and per character
// its data offset and the byte range of its stored rows) followed by the glyph rows.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fax {

struct HeaderFont {
    int width = 0;     // pixels a glyph
    int height = 0;    // rows a text line
    int rowBytes = 0;  // bytes a glyph row
    uint8_t index[1032] = {};
    std::vector<uint8_t> glyphs;

    // Byte `k` of glyph row `row` of character `c`; rows outside the stored ones are blank.
    uint8_t Byte(uint8_t c, int row, int k) const;
};

// The font from the resource's bytes: 0, or -1 for a resource of the wrong size or form.
int ParseHeaderFont(std::span<const uint8_t> resource, HeaderFont& font);

// Loads kxcore32's FONT_R for the process (at the engine's start): 0, or -1 when the library has
// no usable font (the error report then names the font file kHeaderFontFileName).
int LoadHeaderFont();
// The font the header line and the report faxes are drawn with from now on.
void InstallHeaderFont(const HeaderFont& font);
// The font in use; loaded on first use when the start did not load it; null when there is none
// (pages then go without a header line).
const HeaderFont* EngineHeaderFont();

constexpr const char* kHeaderFontFileName = "nrml1616.kxn";

}  // namespace fax
