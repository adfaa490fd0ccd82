/*
 * Checks drawing by painting small bitmaps and reading pixels back through GetPixel. Most tests
 * build Canvas objects, which pair a bitmap with a context, draw from one into another, and
 * compare with a result worked out per pixel in the test. Sizes and offsets are small and uneven,
 * so that errors in bit shifts, row order or edges change some checked pixel. The last test covers
 * handles and contexts that cannot be drawn with.
 */
#include "platform/gdi/dc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/gdi/bitmap.h"

namespace platform {
namespace {

const RGBQUAD kBlackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};

// A bitmap selected into a context of its own.
struct Canvas {
    HBITMAP bitmap = 0;
    HDC dc = 0;
    uint8_t* bits = nullptr;
    Canvas(int32_t w, int32_t h, int32_t bpp, const RGBQUAD* colours = nullptr, uint32_t count = 0) {
        void* rows = nullptr;
        // A 1-bit canvas gets black at 0 and white at 1 unless the caller gives a table; without
        // those entries both pixel values would read back as black.
        if (!colours && bpp == 1) {
            colours = kBlackWhite;
            count = 2;
        }
        bitmap = CreateDibSection(w, h, bpp, colours, count, &rows);
        bits = static_cast<uint8_t*>(rows);
        dc = CreateCompatibleDc(0);
        SelectObject(dc, bitmap);
    }
    ~Canvas() {
        // The context goes first, so the bitmap is no longer selected anywhere when it is deleted.
        DeleteDc(dc);
        DeleteBitmap(bitmap);
    }
};

// Evenly spaced greys from 0 to 255. It needs at least 2 levels because of the division by levels
// - 1. With 16 levels the step is 17, so entry 8 is 136; with 256 each entry equals its index.
std::vector<RGBQUAD> GreyRamp(int levels) {
    std::vector<RGBQUAD> ramp;
    for (int i = 0; i < levels; ++i) {
        uint8_t v = uint8_t(i * 255 / (levels - 1));
        ramp.push_back({v, v, v, 0});
    }
    return ramp;
}

void FillRandomMono(Canvas& c, int32_t w, int32_t h, uint32_t seed) {
    // The seed fixes the picture, so a failure repeats on the next run; different seeds give
    // source and target different patterns.
    std::mt19937 random(seed);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) SetPixel(c.dc, x, y, (random() & 1) ? 0xFFFFFF : 0);
    }
}

TEST(DrawingContext, MonoBlitsCombineBitsAsTheRasterOperationSaysAtAnyBitOffset) {
    struct Case { uint32_t rop; bool (*combine)(bool s, bool d); };
    const Case cases[] = {
        {kSrcCopy, [](bool s, bool) { return s; }},
        {kSrcAnd, [](bool s, bool d) { return s && d; }},
        {kSrcPaint, [](bool s, bool d) { return s || d; }},
        {kSrcInvert, [](bool s, bool d) { return s != d; }},
        {kMergePaint, [](bool s, bool d) { return !s || d; }},
        {kNotSrcCopy, [](bool s, bool) { return !s; }},
    };
    for (const Case& c : cases) {
        // Neither width is a multiple of 8, so the last byte of each row is only partly used.
        Canvas source(61, 9, 1), target(70, 12, 1);
        FillRandomMono(source, 61, 9, 1);
        FillRandomMono(target, 70, 12, 2);
        // The blit overwrites its target, so the old pixels must be saved first for the operations
        // that combine with them.
        std::vector<bool> before;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 70; ++x) before.push_back(GetPixel(target.dc, x, y) != 0);
        // Start columns 3 and 5 sit at different places in their bytes, so bits must be shifted,
        // and the right edge at 55 falls inside a byte.
        ASSERT_TRUE(BitBlt(target.dc, 5, 2, 50, 7, source.dc, 3, 1, c.rop));
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 70; ++x) {
                bool d = before[size_t(y * 70 + x)];
                bool expected = d;
                if (x >= 5 && x < 55 && y >= 2 && y < 9) {
                    // Target column 5 takes source column 3 and target row 2 takes source row 1,
                    // hence x - 2 and y - 1. Pixels outside the rectangle must keep their old
                    // value.
                    expected = c.combine(GetPixel(source.dc, x - 2, y - 1) != 0, d);
                }
                ASSERT_EQ(GetPixel(target.dc, x, y) != 0, expected) << std::hex << c.rop << " at " << x << "," << y;
            }
        }
    }
}

TEST(DrawingContext, PixelsChangeDepthByColour) {
    Canvas mono(8, 1, 1), colour(8, 1, 24);
    auto ramp = GreyRamp(16);
    Canvas grey(8, 1, 4, ramp.data(), 16);
    SetPixel(mono.dc, 0, 0, 0xFFFFFF);
    ASSERT_TRUE(BitBlt(colour.dc, 0, 0, 2, 1, mono.dc, 0, 0, kSrcCopy));
    EXPECT_EQ(GetPixel(colour.dc, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(colour.dc, 1, 0), 0u);
    // Squared distance to grey 136 is 36 + 36 + 121 = 193, to grey 119 it is 121 + 121 + 36 = 278,
    // so 136 wins.
    SetPixel(colour.dc, 2, 0, KX_RGB(130, 130, 125));  // nearest of 16 greys: 136
    ASSERT_TRUE(BitBlt(grey.dc, 0, 0, 3, 1, colour.dc, 0, 0, kSrcCopy));
    EXPECT_EQ(GetPixel(grey.dc, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(grey.dc, 2, 0), KX_RGB(136, 136, 136));
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 3, 1, grey.dc, 0, 0, kSrcCopy));
    EXPECT_EQ(GetPixel(mono.dc, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(mono.dc, 1, 0), 0u);
}

TEST(DrawingContext, HalftoneAveragesAndColourOnColourPicksPixels) {
    Canvas checker(64, 64, 1);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) SetPixel(checker.dc, x, y, ((x + y) & 1) ? 0xFFFFFF : 0);
    auto ramp = GreyRamp(256);
    struct Case { int32_t mode; bool grey; };
    for (Case c : {Case{kHalftone, true}, Case{kColorOnColor, false}}) {
        Canvas thumb(16, 16, 8, ramp.data(), 256);
        SetStretchBltMode(thumb.dc, c.mode);
        ASSERT_TRUE(StretchBlt(thumb.dc, 0, 0, 16, 16, checker.dc, 0, 0, 64, 64, kSrcCopy));
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                int level = int(GetPixel(thumb.dc, x, y) & 0xFF);
                if (c.grey) {
                    // Each thumbnail pixel covers 4 by 4 checker pixels, 8 white and 8 black,
                    // which average 127.5; the tolerance accepts either rounding.
                    ASSERT_NEAR(level, 128, 1);
                } else {
                    // This mode takes existing pixels without mixing, so a level between black and
                    // white would mean averaging took place.
                    ASSERT_TRUE(level == 0 || level == 255) << level;
                }
            }
        }
    }
}

TEST(DrawingContext, StretchingUpRepeatsEachSourcePixel) {
    Canvas source(2, 2, 24), target(6, 4, 24);
    SetPixel(source.dc, 0, 0, KX_RGB(255, 0, 0));
    SetPixel(source.dc, 1, 0, KX_RGB(0, 255, 0));
    SetPixel(source.dc, 0, 1, KX_RGB(0, 0, 255));
    SetPixel(source.dc, 1, 1, KX_RGB(9, 9, 9));
    for (int32_t mode : {kHalftone, kColorOnColor}) {
        SetStretchBltMode(target.dc, mode);
        ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 6, 4, source.dc, 0, 0, 2, 2, kSrcCopy));
        // Each source pixel becomes a block 3 wide and 2 high, so target (4, 3) must equal source
        // (1, 1). Both modes must agree, as enlarging leaves nothing to average.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) ASSERT_EQ(GetPixel(target.dc, x, y), GetPixel(source.dc, x / 3, y / 2));
    }
}

TEST(DrawingContext, DibRowsDrawTheSameWhicheverWayTheyAreStored) {
    // Rows top to bottom: 0xF0, 0x0F, 0xAA of an 8-pixel 1-bit picture, rows padded to 4 bytes.
    const uint8_t topDown[12] = {0xF0, 0, 0, 0, 0x0F, 0, 0, 0, 0xAA, 0, 0, 0};
    const uint8_t bottomUp[12] = {0xAA, 0, 0, 0, 0x0F, 0, 0, 0, 0xF0, 0, 0, 0};
    // BITMAPINFO declares room for one colour only, so this struct supplies the second entry right
    // behind the header before the cast.
    struct { BITMAPINFOHEADER header; RGBQUAD colours[2]; } info{};
    info.header = BITMAPINFOHEADER{40, 8, 3, 1, 1, 0, 0, 0, 0, 0, 0};
    info.colours[0] = kBlackWhite[0];
    info.colours[1] = kBlackWhite[1];
    Canvas a(8, 3, 1), b(8, 3, 1);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(&info);
    // Takes two of the three picture rows, starting at row 1 counted from the top even though
    // these rows are stored bottom-up. The call returns the number of rows, 2, and target row 2
    // stays untouched.
    ASSERT_EQ(StretchDIBits(a.dc, 0, 0, 8, 2, 0, 1, 8, 2, bottomUp, bmi, kSrcCopy), 2);
    // The negative height marks the same picture as stored top-down, so only the row order in
    // memory differs from the first call.
    info.header.biHeight = -3;
    ASSERT_EQ(StretchDIBits(b.dc, 0, 0, 8, 2, 0, 1, 8, 2, topDown, bmi, kSrcCopy), 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(GetPixel(a.dc, x, y), GetPixel(b.dc, x, y)) << x << "," << y;
    EXPECT_EQ(GetPixel(a.dc, 0, 0), 0u);  // row 1 (0x0F) starts black
    EXPECT_EQ(GetPixel(a.dc, 7, 0), 0xFFFFFFu);
}

TEST(DrawingContext, RowsOfTheirOwnLengthDrawAsTheirPaddedCopy) {
    // A 12-pixel picture in rows of 2 bytes, and the same rows padded to 4.
    const uint8_t twoByteRows[6] = {0xF0, 0x30, 0x0F, 0xC0, 0xAA, 0x50};
    uint8_t padded[12] = {};
    // Moves each 2-byte row to a 4-byte stride; the two bytes after it stay zero and lie beyond
    // the 12 pixels.
    for (int r = 0; r < 3; ++r) std::memcpy(padded + 4 * r, twoByteRows + 2 * r, 2);
    struct { BITMAPINFOHEADER header; RGBQUAD colours[2]; } info{};
    info.header = BITMAPINFOHEADER{40, 12, -3, 1, 1, 0, 0, 0, 0, 0, 0};
    info.colours[0] = kBlackWhite[0];
    info.colours[1] = kBlackWhite[1];
    auto* bmi = reinterpret_cast<BITMAPINFO*>(&info);
    Canvas a(12, 3, 24), b(12, 3, 24);
    ASSERT_EQ(StretchDIBitsRows(a.dc, 0, 0, 12, 3, 0, 0, 12, 3, twoByteRows, 2, bmi, kSrcCopy), 3);
    ASSERT_EQ(StretchDIBits(b.dc, 0, 0, 12, 3, 0, 0, 12, 3, padded, bmi, kSrcCopy), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(GetPixel(a.dc, x, y), GetPixel(b.dc, x, y)) << x << "," << y;
    // Rows shorter than the width are refused.
    EXPECT_EQ(StretchDIBitsRows(a.dc, 0, 0, 12, 3, 0, 0, 12, 3, twoByteRows, 1, bmi, kSrcCopy), 0);
}

TEST(DrawingContext, FillsLinesAndRectanglesLeaveRightAndBottomOut) {
    Canvas c(20, 20, 24);
    HBRUSH white = CreateSolidBrush(0xFFFFFF);
    RECT all{0, 0, 20, 20};
    ASSERT_TRUE(FillRect(c.dc, &all, white));
    HBRUSH red = CreateSolidBrush(KX_RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(c.dc, red);
    // A new context already has a brush selected, so the exchange returns a nonzero handle, which
    // is put back later.
    EXPECT_NE(oldBrush, 0u);
    // Covers columns 2 to 7 and rows 2 to 5: the outline takes the outer pixels, the red brush the
    // inside, and column 8 and row 6 stay white.
    ASSERT_TRUE(Rectangle(c.dc, 2, 2, 8, 6));
    EXPECT_EQ(GetPixel(c.dc, 2, 2), 0u);       // pen outline
    EXPECT_EQ(GetPixel(c.dc, 7, 5), 0u);
    EXPECT_EQ(GetPixel(c.dc, 4, 4), KX_RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 8, 4), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(c.dc, 4, 6), 0xFFFFFFu);
    HPEN blue = CreatePen(1, KX_RGB(0, 0, 255));
    SelectObject(c.dc, blue);
    MoveTo(c.dc, 10, 10);
    // Draws from the position set by MoveTo and leaves out the end point, so (14, 14) is the last
    // blue pixel.
    ASSERT_TRUE(LineTo(c.dc, 15, 15));
    for (int i = 10; i < 15; ++i) EXPECT_EQ(GetPixel(c.dc, i, i), KX_RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(c.dc, 15, 15), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(c.dc, 11, 10), 0xFFFFFFu);
    // Takes red out of the context before it is deleted. The blue pen is still selected when its
    // turn comes, and its deletion is expected to succeed too.
    SelectObject(c.dc, oldBrush);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_FALSE(DeleteObject(white));
}

TEST(DrawingContext, TransparentBlitLeavesTheTransparentColourOut) {
    Canvas source(4, 1, 24), target(8, 2, 24);
    const COLORREF row[4] = {0xFFFFFF, 0x0000FF, 0xFFFFFF, 0x00FF00};
    for (int x = 0; x < 4; ++x) SetPixel(source.dc, x, 0, row[x]);
    RECT all{0, 0, 8, 2};
    // A background found nowhere in the source, so pixels left out can be told from pixels drawn.
    HBRUSH grey = CreateSolidBrush(0x808080);
    FillRect(target.dc, &all, grey);
    ASSERT_TRUE(TransparentBlt(target.dc, 0, 0, 8, 2, source.dc, 0, 0, 4, 1, 0xFFFFFF));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The 4 by 1 source is doubled both ways, so target columns 2 and 3 in both rows come
            // from source column 1.
            COLORREF s = row[x / 2];
            EXPECT_EQ(GetPixel(target.dc, x, y), s == 0xFFFFFF ? 0x808080u : s) << x;
        }
    }
    DeleteObject(grey);
}

TEST(DrawingContext, DeadHandlesAreRefused) {
    Canvas c(4, 4, 1);
    // The value 12345 has zero in its top four bits, a kind no handle table uses, so it is refused
    // both as a source and as an object to select.
    EXPECT_FALSE(BitBlt(c.dc, 0, 0, 4, 4, 12345, 0, 0, kSrcCopy));
    EXPECT_EQ(SelectObject(c.dc, 12345), 0u);
    // A live context with no bitmap selected: there are no pixels to draw on, so the blit must
    // fail although the handle is good.
    HDC empty = CreateCompatibleDc(0);
    EXPECT_FALSE(BitBlt(empty, 0, 0, 4, 4, c.dc, 0, 0, kSrcCopy));
    EXPECT_TRUE(DeleteDc(empty));
    EXPECT_FALSE(DeleteDc(empty));
    // Column 4 is just past the right edge. The answer has its top byte set, which no 0x00BBGGRR
    // colour has, so it cannot be mistaken for white.
    EXPECT_EQ(GetPixel(c.dc, 4, 0), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace platform
