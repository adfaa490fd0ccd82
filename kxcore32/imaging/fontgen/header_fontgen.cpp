// Build-time generator of the header line's data: the two 16 x 16 bitmap fonts (FONT_E with the
// Western letters of code page 1252, FONT_R with the Cyrillic ones of 1251) rasterised from a
// Liberation font by FreeType, and the 64 x 64 emblem, written as a C++ source in the "KX"
// resource layout.
//
//   header_fontgen <mono font> <sans bold font> <output.cpp>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kCell = 16;
constexpr int kRowBytes = 2;
constexpr int kIndexBytes = 1032;
constexpr int kMaxResource = 6128;
constexpr int kBaseline = 12;

// The Unicode character of each byte the font holds (0: none).
std::vector<char32_t> CodePage(bool cyrillic) {
    std::vector<char32_t> map(256, 0);
    for (int c = 0x20; c < 0x7F; ++c) map[size_t(c)] = char32_t(c);
    for (int c = 0xC0; c <= 0xFF; ++c) map[size_t(c)] = cyrillic ? char32_t(0x410 + c - 0xC0) : char32_t(c);
    if (cyrillic) {
        map[0xA8] = 0x401;
        map[0xB8] = 0x451;
        map[0xB9] = 0x2116;
    }
    return map;
}

// One glyph in a 16 x 16 cell, rows of 2 bytes, most significant bit leftmost, 1 = ink.
std::vector<uint8_t> Glyph(FT_Face face, char32_t c) {
    std::vector<uint8_t> cell(kCell * kRowBytes, 0);
    if (!c || FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) return cell;
    FT_GlyphSlot g = face->glyph;
    const int advance = int(g->advance.x >> 6);
    const int left = (kCell - advance) / 2 + g->bitmap_left;
    const int top = kBaseline - g->bitmap_top;
    for (unsigned r = 0; r < g->bitmap.rows; ++r) {
        const int y = top + int(r);
        if (y < 0 || y >= kCell) continue;
        for (unsigned k = 0; k < g->bitmap.width; ++k) {
            const int x = left + int(k);
            if (x < 0 || x >= kCell) continue;
            if (g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + k] >= 96) {
                cell[size_t(y * kRowBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
        }
    }
    return cell;
}

// The resource: index (offsets, first and end byte of the stored rows), then the glyph rows.
std::vector<uint8_t> Font(FT_Face face, bool cyrillic) {
    std::vector<uint8_t> out(kIndexBytes, 0);
    out[0] = 'K';
    out[1] = 'X';
    out[2] = kCell;
    out[4] = kCell;
    out[6] = 32;
    std::vector<uint8_t> data;
    const std::vector<char32_t> map = CodePage(cyrillic);
    for (int code = 0; code < 256; ++code) {
        std::vector<uint8_t> cell = Glyph(face, map[size_t(code)]);
        int first = kCell, end = 0;
        for (int y = 0; y < kCell; ++y) {
            if (cell[size_t(y * 2)] || cell[size_t(y * 2 + 1)]) {
                first = std::min(first, y);
                end = y + 1;
            }
        }
        if (end == 0) first = 0;
        const size_t offset = data.size();
        out[size_t(8 + 2 * code)] = uint8_t(offset);
        out[size_t(9 + 2 * code)] = uint8_t(offset >> 8);
        out[size_t(520 + code)] = uint8_t(first * kRowBytes);
        out[size_t(776 + code)] = uint8_t(end * kRowBytes);
        data.insert(data.end(), cell.begin() + first * kRowBytes, cell.begin() + end * kRowBytes);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A ring with the letters "MF" in it: 64 x 64, 8 bytes a row, 1 = ink.
std::vector<uint8_t> Emblem(FT_Face sans) {
    std::vector<uint8_t> out(64 * 8, 0);
    auto set = [&](int x, int y) {
        if (x >= 0 && x < 64 && y >= 0 && y < 64) out[size_t(y * 8 + x / 8)] |= uint8_t(0x80 >> (x % 8));
    };
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5);
            if (d <= 31.5 && d >= 27.5) set(x, y);
        }
    FT_Set_Pixel_Sizes(sans, 0, 30);
    int pen = 0;
    std::vector<std::pair<FT_GlyphSlot, int>> unused;
    const char32_t text[2] = {'M', 'F'};
    int width = 0;
    for (char32_t c : text) {
        if (FT_Load_Char(sans, c, FT_LOAD_DEFAULT) == 0) width += int(sans->glyph->advance.x >> 6);
    }
    pen = (64 - width) / 2;
    for (char32_t c : text) {
        if (FT_Load_Char(sans, c, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = sans->glyph;
        for (unsigned r = 0; r < g->bitmap.rows; ++r)
            for (unsigned k = 0; k < g->bitmap.width; ++k)
                if (g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + k] >= 110) {
                    set(pen + g->bitmap_left + int(k), 42 - g->bitmap_top + int(r));
                }
        pen += int(g->advance.x >> 6);
    }
    return out;
}

void WriteArray(std::ofstream& out, const char* name, const std::vector<uint8_t>& bytes) {
    out << "extern const uint8_t " << name << "[" << bytes.size() << "] = {";
    for (size_t i = 0; i < bytes.size(); ++i) out << (i % 16 ? " " : "\n    ") << int(bytes[i]) << ",";
    out << "\n};\nextern const uint32_t " << name << "Size = " << bytes.size() << ";\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: header_fontgen <mono font> <sans bold font> <output.cpp>\n");
        return 2;
    }
    // The library's end takes its faces with it.
    struct Library {
        FT_Library handle = nullptr;
        ~Library() {
            if (handle) FT_Done_FreeType(handle);
        }
    } library;
    FT_Face mono, sans;
    if (FT_Init_FreeType(&library.handle) || FT_New_Face(library.handle, argv[1], 0, &mono) ||
        FT_New_Face(library.handle, argv[2], 0, &sans)) {
        std::fprintf(stderr, "header_fontgen: cannot open the fonts\n");
        return 1;
    }
    // Wide strokes in a 16-pixel cell: the letters of a fax header stand well apart.
    FT_Set_Pixel_Sizes(mono, 21, 15);
    const std::vector<uint8_t> western = Font(mono, false), cyrillic = Font(mono, true);
    for (const auto* font : {&western, &cyrillic}) {
        if (font->size() < 2064 || font->size() > kMaxResource) {
            std::fprintf(stderr, "header_fontgen: a font of %zu bytes does not fit the resource\n", font->size());
            return 1;
        }
    }
    std::ofstream out(argv[3]);
    out << "// Generated by header_fontgen from the Liberation fonts; do not edit.\n"
        << "#include <stdint.h>\n\nnamespace kxcore32::resources {\n\n";
    WriteArray(out, "kFontE", western);
    WriteArray(out, "kFontR", cyrillic);
    WriteArray(out, "kEmblem", Emblem(sans));
    out << "}  // namespace kxcore32::resources\n";
    return out ? 0 : 1;
}
