// The bitmap font of the header line and the report faxes: its reader on any bytes, and every
// row of a text line drawn with what it read, at the start pixels the header line uses.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kxdrv32/fax/header_font.h"
#include "kxdrv32/fax/row_routines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fax::HeaderFont font;
    if (fax::ParseHeaderFont(std::span<const uint8_t>(data, size), font) != 0) return 0;
    // Every character code once, as a header line of 1728 pixels and one of a narrow page.
    static const std::string text = [] {
        std::string all;
        for (int c = 0; c < 256; ++c) all += char(c);
        return all;
    }();
    for (const int rowBytes : {216, 3}) {
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
        for (int fontRow = -1; fontRow <= font.height; ++fontRow)
            for (const int start : {0, 13, 1700}) fax::RenderTextRow(row.data(), rowBytes, text, fontRow, font, start);
    }
    return 0;
}
