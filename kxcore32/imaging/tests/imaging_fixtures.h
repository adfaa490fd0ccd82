// Bitmaps for the imaging tests: page bitmaps from rasters and back, PBM files of any width.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "kxcore32/documents/tests/fax_fixtures.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32::testing {

// A 1-bit picture of any width: rows of (width + 7) / 8 bytes, 1 = black (as PBM keeps it).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> bits;
    // Rows end on a whole byte, so a width of 150 takes 19 bytes with the last two bits unused.
    int Stride() const { return (width + 7) / 8; }
    // The leftmost pixel is the top bit of its byte: x = 10 is bit 5 of byte 1. Nothing checks the
    // range, so x and y must lie inside the picture.
    bool Black(int x, int y) const { return (bits[size_t(y) * Stride() + x / 8] >> (7 - x % 8)) & 1; }
    void Set(int x, int y, bool black) {
        uint8_t& b = bits[size_t(y) * Stride() + x / 8];
        b = black ? uint8_t(b | (0x80 >> (x % 8))) : uint8_t(b & ~(0x80 >> (x % 8)));
    }
    // The bits are compared as whole bytes, including the unused ones past the width. BlankPicture
    // and Set leave those 0, while ReadPicturePbm keeps whatever the file holds there.
    bool operator==(const Picture& o) const { return width == o.width && height == o.height && bits == o.bits; }
};

inline Picture BlankPicture(int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.bits.assign(size_t(p.Stride()) * height, 0);
    return p;
}

inline Picture RandomPicture(int width, int height, uint32_t seed) {
    Picture p = BlankPicture(width, height);
    // The standard fixes the output of mt19937, so a seed gives the same picture on every
    // platform; about a third of the pixels are black.
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.Set(x, y, rng() % 3 == 0);
    return p;
}

// A bottom-up 1-bit bitmap (index 0 black, 1 white) of the picture.
inline HBITMAP BitmapOf(const Picture& p) {
    const RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    void* bits = nullptr;
    HBITMAP bitmap = platform::CreateDibSection(p.width, p.height, 1, colours, 2, &bits);
    const int rowBytes = platform::DibRowBytes(p.width, 1);
    auto* rows = static_cast<uint8_t*>(bits);
    // Bitmap rows can be longer than Stride(), so everything starts white and the bytes that the
    // copy below does not reach stay white.
    std::memset(rows, 0xFF, size_t(rowBytes) * p.height);
    for (int y = 0; y < p.height; ++y) {
        // Row 0 of the picture is the top one and goes last in memory; PictureOf mirrors the rows
        // the same way.
        uint8_t* row = rows + size_t(p.height - 1 - y) * rowBytes;
        // The complement is needed because 1 is black in a Picture but index 1 is white in the
        // bitmap. Unused zero bits at the row's end turn white too.
        for (int i = 0; i < p.Stride(); ++i) row[i] = uint8_t(~p.bits[size_t(y) * p.Stride() + i]);
    }
    return bitmap;
}

inline Picture PictureOf(HBITMAP bitmap) {
    BITMAP b{};
    Picture p;
    // An unreadable bitmap or one of another depth gives an empty 0 x 0 picture, which equals no
    // picture that has a size.
    if (!platform::GetBitmapObject(bitmap, &b) || b.bmBitsPixel != 1) return p;
    p = BlankPicture(b.bmWidth, b.bmHeight);
    const auto* rows = static_cast<const uint8_t*>(b.bmBits);
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = rows + size_t(p.height - 1 - y) * b.bmWidthBytes;
        for (int x = 0; x < p.width; ++x) p.Set(x, y, !((row[x / 8] >> (7 - x % 8)) & 1));
    }
    return p;
}

inline void WritePicturePbm(const fs::path& path, const Picture& p) {
    std::string head = "P4\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), p.bits.begin(), p.bits.end());
    WriteFile(path, bytes);
}

// Any netpbm file turned into a picture by pamtopnm | pnmtoplainpnm is slow; P4 is read directly.
inline Picture ReadPicturePbm(const fs::path& path) {
    std::vector<uint8_t> bytes = ReadFile(path);
    Picture p;
    size_t at = 0;
    // Skips white space and # comments, then collects one word, leaving `at` on the white-space
    // byte that ended it.
    auto token = [&]() {
        while (at < bytes.size()) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
            } else if (isspace(bytes[at])) {
                ++at;
            } else {
                break;
            }
        }
        std::string t;
        while (at < bytes.size() && !isspace(bytes[at])) t += char(bytes[at++]);
        return t;
    };
    if (token() != "P4") return p;
    int w = std::stoi(token()), h = std::stoi(token());
    // Exactly one byte separates the height from the pixels. Skipping white space in a loop would
    // swallow pixel bytes that happen to look like it, such as 0x20.
    ++at;
    p = BlankPicture(w, h);
    if (bytes.size() - at < p.bits.size()) return Picture{};
    std::memcpy(p.bits.data(), bytes.data() + at, p.bits.size());
    return p;
}

}  // namespace kxcore32::testing
