/*
 * Checks font matching, measuring and drawing through the public calls, using the fonts installed
 * on the machine. Drawing tests put text on a white 1-bit page and read back the box of its black
 * pixels. Most expected positions are worked out from GetTextExtent, which ties drawing and
 * measuring together without fixing the widths of a font. A font must be selected into the context
 * before it is measured or drawn, and the test that made it deletes it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"

namespace platform {
namespace {

// The structure starts zeroed and the copy stops one byte short, so a long face name is cut but
// still ends in a zero. The caller deletes the returned font.
HFONT MakeFont(const char* face, int32_t height, int32_t weight = 400) {
    LOGFONT logical{};
    logical.lfHeight = height;
    logical.lfWeight = weight;
    std::strncpy(logical.lfFaceName, face, sizeof logical.lfFaceName - 1);
    return CreateFontIndirect(&logical);
}

std::string FileOf(HFONT font) {
    char name[512] = {};
    return GetFontFileName(font, name, sizeof name) ? name : "";
}

TEST(Text, FacesAskedForByNameResolveToTheirMetricTwins) {
    struct Case { const char* face; int32_t weight; const char* file; };
    const Case cases[] = {
        {"Arial", 400, "LiberationSans-Regular"},
        {"Arial", 700, "LiberationSans-Bold"},
        {"Times New Roman", 400, "LiberationSerif-Regular"},
        {"Courier New", 400, "LiberationMono-Regular"},
        {"Tahoma", 400, "LiberationSans-Regular"},
    };
    for (const Case& c : cases) {
        HFONT font = MakeFont(c.face, -20, c.weight);
        ASSERT_NE(font, 0u) << c.face;
        // Looks for the name inside the whole path, since folders and file extensions differ
        // between systems.
        EXPECT_NE(FileOf(font).find(c.file), std::string::npos) << c.face << " -> " << FileOf(font);
        EXPECT_TRUE(DeleteObject(font));
    }
}

// A size no page can show (a template's field may ask for one) gives a font of sane metrics.
TEST(Text, AFontFarTallerThanAnyPageKeepsSaneMetrics) {
    // INT32_MIN + 1 is the lowest height whose negation still fits 32 bits. Both signs are tried
    // because they are converted to a size in different ways.
    for (const int32_t height : {-2000000000, 2000000000, INT32_MIN + 1, -5000}) {
        HDC dc = CreateCompatibleDc(0);
        HFONT font = MakeFont("Arial", height);
        ASSERT_NE(font, 0u) << height;
        SelectObject(dc, font);
        SIZE extent{};
        ASSERT_TRUE(GetTextExtent(dc, "Wx", 2, &extent)) << height;
        EXPECT_GT(extent.cy, 100) << height;
        EXPECT_LE(extent.cy, 8192) << height;
        EXPECT_GT(extent.cx, 0) << height;
        DeleteDc(dc);
        EXPECT_TRUE(DeleteObject(font));
    }
}

// A 1-bit bitmap with a context of its own, filled white. The destructor ends the context before
// the bitmap that is selected into it.
struct Page {
    HBITMAP bitmap;
    HDC dc;
    Page(int32_t w, int32_t h) {
        // Index 0 is black and index 1 is white, so inked pixels read back as 0 in Ink.
        const RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        bitmap = CreateDibSection(w, h, 1, colours, 2, nullptr);
        dc = CreateCompatibleDc(0);
        SelectObject(dc, bitmap);
        HBRUSH white = CreateSolidBrush(0xFFFFFF);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    ~Page() {
        DeleteDc(dc);
        DeleteBitmap(bitmap);
    }
    // The bounding box of the black pixels; right and bottom outside.
    RECT Ink(int32_t w, int32_t h) const {
        // Starts inside out, so the first black pixel sets all four sides. A blank page keeps
        // right and bottom at -1, which fails the tests that expect ink beyond some column.
        RECT box{w, h, -1, -1};
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                if (GetPixel(dc, x, y) != 0) continue;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
        return box;
    }
};

TEST(Text, TextInksInsideItsCellOnly) {
    Page page(400, 60);
    HFONT font = MakeFont("Arial", -24);
    SelectObject(page.dc, font);
    SetBkMode(page.dc, kTransparent);
    SIZE extent{};
    ASSERT_TRUE(GetTextExtent(page.dc, "Fax No. 12", -1, &extent));
    EXPECT_GT(extent.cx, 80);
    EXPECT_GE(extent.cy, 24);
    ASSERT_TRUE(TextOut(page.dc, 30, 10, "Fax No. 12", -1));
    RECT ink = page.Ink(400, 60);
    EXPECT_GE(ink.left, 30);
    // The first letter may start a few pixels into its cell, so a small margin is allowed here and
    // at the right end.
    EXPECT_LE(ink.left, 34);
    EXPECT_LE(ink.right, 30 + extent.cx + 1);
    EXPECT_GT(ink.right, 30 + extent.cx - 6);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + extent.cy);
    DeleteObject(font);
}

TEST(Text, CyrillicTextHasGlyphs) {
    Page page(300, 40);
    HFONT font = MakeFont("Times New Roman", -20);
    SelectObject(page.dc, font);
    ASSERT_TRUE(TextOut(page.dc, 0, 0, "Страница", -1));
    EXPECT_GT(page.Ink(300, 40).right, 60);
    DeleteObject(font);
}

TEST(Text, DrawTextAlignsAndMeasuresLines) {
    HFONT font = MakeFont("Courier New", -16);
    Page page(300, 100);
    SelectObject(page.dc, font);
    RECT measure{0, 0, 300, 0};
    int32_t height = DrawText(page.dc, "one\ntwo\nthree", -1, &measure, kDtCalcRect);
    SIZE line{};
    GetTextExtent(page.dc, "three", -1, &line);
    // Three lines of text must give exactly three cell heights, with no extra space between lines.
    EXPECT_EQ(height, 3 * line.cy);
    EXPECT_EQ(measure.right, line.cx);
    struct Case { uint32_t format; int32_t expectedLeft; };
    const Case cases[] = {{kDtLeft, 0}, {kDtCenter, (300 - line.cx) / 2}, {kDtRight, 300 - line.cx}};
    for (const Case& c : cases) {
        Page p(300, 40);
        SelectObject(p.dc, font);
        RECT r{0, 0, 300, 40};
        DrawText(p.dc, "three", -1, &r, c.format | kDtSingleLine);
        RECT ink = p.Ink(300, 40);
        EXPECT_NEAR(ink.left, c.expectedLeft, 3) << c.format;
    }
    Page wrapped(100, 200);
    SelectObject(wrapped.dc, font);
    RECT box{0, 0, 100, 200};
    // More than two line heights means that the text was broken into at least three lines.
    EXPECT_GT(DrawText(wrapped.dc, "several words that cannot fit one line", -1, &box, kDtWordBreak), 2 * line.cy);
    EXPECT_LE(wrapped.Ink(100, 200).right, 100);
    DeleteObject(font);
}

}  // namespace
}  // namespace platform
