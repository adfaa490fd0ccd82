/*
 * Checks that fax pages, loaded from a file or built as rasters in memory, are drawn, turned and
 * stretched correctly. The fixture writes one test page as a TIFF and keeps libtiff's decode of it
 * as the reference; tests load the same file into a memory block, draw it on a Canvas and read the
 * pixels back. Expected pixels come from that reference, from pamflip, from the plain scalers
 * below or from hand-made rasters. Block and Canvas own their handles, so these live as long as
 * the test's scope.
 */
#include <gtest/gtest.h>

#include "kxcore32/imaging/imaging.h"
#include "kxcore32/imaging/tests/imaging_fixtures.h"
#include "kxcore32/tiffpdf/tests/tiff_fixtures.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32::testing {
namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
// The usual canvas background. Page pixels are black, white or grey, so a pixel that is still red
// was not drawn on.
constexpr COLORREF kRed = KX_RGB(255, 0, 0);
constexpr COLORREF kBlue = KX_RGB(0, 0, 255);

// A bitmap to draw into, its context, and its pixels read straight from the rows.
class Canvas {
public:
    // The bitmap is filled before any test draws, so each pixel has a known colour from the start.
    // GetBitmapObject supplies the row pointer, row size and depth that At needs.
    Canvas(int32_t width, int32_t height, int32_t bitsPerPixel = 24, COLORREF background = kRed)
        : bitmap_(CreateNeedBitmap(width, height, bitsPerPixel, 0, 0)), dc_(bitmap_) {
        platform::GetBitmapObject(bitmap_, &object_);
        HBRUSH brush = platform::CreateSolidBrush(background);
        RECT all{0, 0, width, height};
        platform::FillRect(dc_.get(), &all, brush);
        platform::DeleteObject(brush);
    }
    ~Canvas() { platform::DeleteBitmap(bitmap_); }
    HDC dc() const { return dc_.get(); }
    HBITMAP bitmap() const { return bitmap_; }
    // Rows are stored bottom-up, so in a bitmap 200 high y = 0 reads stored row 199. A 24-bit
    // pixel is kept as blue, green, red, and a set bit of a 1-bit bitmap counts as white.
    // Coordinates are not checked and must lie inside the bitmap.
    COLORREF At(int32_t x, int32_t y) const {
        const uint8_t* row =
            static_cast<const uint8_t*>(object_.bmBits) + int64_t(object_.bmHeight - 1 - y) * object_.bmWidthBytes;
        if (object_.bmBitsPixel == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1 ? kWhite : 0;
        return KX_RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }

private:
    // Must stay declared before dc_, which is constructed from it; members are initialised in
    // declaration order.
    HBITMAP bitmap_;
    BitmapDc dc_;
    BITMAP object_{};
};

// A memory block of the page loaders, freed with the test.
struct Block {
    // Zero means no block. The destructor frees whatever is here, so a copied Block would free the
    // same handle twice; pass it by reference.
    HGLOBAL handle = 0;
    ~Block() {
        if (handle) platform::GlobalFree(handle);
    }
    // Takes a lock that Unlock gives back; use the pointer only between the two.
    const uint8_t* Bytes() const { return static_cast<const uint8_t*>(platform::GlobalLock(handle)); }
    void Unlock() const { platform::GlobalUnlock(handle); }
};

// Grey pictures (levels 0 white to 15 black) and their netpbm form, for the grey turns.
struct Levels {
    int width = 0, height = 0;
    std::vector<uint8_t> values;
    // Values are kept row by row from the top, so (x, y) is at y * width + x.
    uint8_t& At(int x, int y) { return values[size_t(y) * width + x]; }
    uint8_t At(int x, int y) const { return values[size_t(y) * width + x]; }
};

// One byte per pixel with 15 as the maximum. PGM takes 15 as white while a level of 15 is black,
// which does not matter here because a turn only moves pixels.
void WritePgm(const fs::path& path, const Levels& levels) {
    std::string head = "P5\n" + std::to_string(levels.width) + " " + std::to_string(levels.height) + "\n15\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), levels.values.begin(), levels.values.end());
    WriteFile(path, bytes);
}

// Reads the plain header written above, without support for comment lines. A wrong magic or
// maximum gives an empty picture, which the callers' size checks catch.
Levels ReadPgm(const fs::path& path) {
    std::vector<uint8_t> bytes = ReadFile(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string magic;
    Levels levels;
    int maxValue = 0;
    in >> magic >> levels.width >> levels.height >> maxValue;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more could
    // swallow pixels whose value looks like a space, such as levels 9 to 13.
    in.get();
    if (magic != "P5" || maxValue != 15) return Levels{};
    const size_t at = size_t(in.tellg());
    levels.values.assign(bytes.begin() + int64_t(at), bytes.end());
    // Short data is filled up with level 0 and extra bytes are cut, so At stays within the vector.
    levels.values.resize(size_t(levels.width) * levels.height);
    return levels;
}

// The level a drawn grey pixel shows with grey step 17: (15 - level) x 17.
int LevelOf(COLORREF colour) { return 15 - int(colour & 0xFF) / 17; }

// Holds one page that every test can load, with an independently decoded copy to compare against.
class PageDrawingTest : public ::testing::Test {
protected:
    // 604 is 75 x 8 + 4, so a quarter turn has four rows left over, and it splits into four bands
    // of 151 rows.
    static constexpr int kRows = 604;

    // The decode must equal the drawn page before a test starts; a fatal failure here keeps the
    // test body from running. A later mismatch then points at loading or drawing, not at the
    // fixture file.
    void SetUp() override {
        Raster page = TextRaster(kRows, 5);
        // A solid block, a checkerboard and a lone column: edges in every direction.
        for (int y = 40; y < 100; ++y) std::memset(page.Row(y) + 30, 0xFF, 40);
        // Squares of 3 x 3 pixels do not line up with bytes or with the 4 x 4 boxes of the reduced
        // pages, so a shift by one pixel shows.
        for (int y = 480; y < 560; ++y)
            for (int x = 400; x < 900; ++x)
                if ((x / 3 + y / 3) % 2) page.Set(y, x);
        // The last pixel of each row is black, so a row cut short or drawn one column off is
        // noticed.
        for (int y = 0; y < kRows; ++y) page.Set(y, 1727);
        path_ = (folder_ / "page.tif").string();
        WriteFile(path_, MakeFaxTiff({TiffPage{CodePage(page), uint32_t(kRows), true}}));
        TiffPixels decoded = ReadTiff(path_);
        ASSERT_EQ(decoded.width, 1728u);
        ASSERT_EQ(decoded.height, uint32_t(kRows));
        reference_ = BlankRaster(kRows);
        for (int y = 0; y < kRows; ++y) std::memcpy(reference_.Row(y), decoded.Row(uint32_t(y)), 216);
        ASSERT_TRUE(reference_ == page);
    }

    // Give it an empty Block: an older handle would be overwritten without being freed. A failed
    // ASSERT leaves only this helper, so the calling test is marked failed but goes on.
    void Load(Block& block, int32_t reduction, int32_t options) {
        int64_t loaded = BlindFaxPageLoad(path_.c_str(), &block.handle, 1, reduction, 0, options);
        ASSERT_GT(int32_t(loaded & 0xFFFF), 0);
        ASSERT_NE(block.handle, 0u);
    }

    // Black pixels of libtiff's page in the box of `columns` x `lines` at column x, row y.
    int BlackInBox(int x, int y, int columns, int lines) const {
        // The box is cut at the right and bottom edges and then counts fewer pixels; x and y
        // themselves must not be negative.
        int black = 0;
        for (int r = y; r < std::min(y + lines, kRows); ++r)
            for (int c = x; c < std::min(x + columns, 1728); ++c) black += reference_.Pixel(r, c);
        return black;
    }

    TempFolder folder_;
    std::string path_;
    Raster reference_;  // libtiff's decode, 1 = black
};

TEST_F(PageDrawingTest, BlackAndWhitePageDrawsAsLibtiffDecodesIt) {
    Block block;
    Load(block, 1, 0);
    // The canvas depth must not change the picture: the same block is drawn to one bit and to 24
    // bits per pixel.
    for (int32_t depth : {1, 24}) {
        Canvas canvas(1728, kRows, depth);
        ASSERT_EQ(BlindDrawFaxPage(canvas.dc(), block.handle, 1, kRows, 0, 0, 0, kRows, 0, 0, 0), 0);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < 1728; ++x)
                ASSERT_EQ(canvas.At(x, y), reference_.Pixel(y, x) ? 0u : kWhite) << depth << " bits " << x << "," << y;
    }
}

TEST_F(PageDrawingTest, RowsDrawnAreCutToTheRasterAndTheDestination) {
    // A raster of reduction 8 (216 pixels, 28-byte rows) whose row r is black at column r % 216.
    constexpr int kTotal = 400;
    std::vector<uint8_t> raster(size_t(kTotal) * 28, 0xFF);
    // Clears one bit in an all-white row. Row 220 is black at column 4: byte 0, mask 0x80 >> 4.
    // Using r % 8 for the bit works because 216 is a multiple of 8. The moving column makes each
    // row tell which one it is.
    for (int r = 0; r < kTotal; ++r) raster[size_t(r) * 28 + (r % 216) / 8] &= uint8_t(~(0x80 >> (r % 8)));
    // The expected count is the least of rowCount, destHeight and 400 - firstRow, and not below 0.
    struct Case { int32_t firstRow, rowCount, destHeight, drawn; };
    const Case cases[] = {
        {100, 500, 1000, 300},  // the raster ends first
        {0, 500, 200, 200},     // the destination ends first
        {20, 50, 1000, 50},
        {450, 10, 100, 0},      // a first row past the end draws nothing
    };
    for (const Case& c : cases) {
        // The page is drawn at y = 1, so the canvas has one row more than the tallest destination,
        // and row 0 must stay red.
        Canvas canvas(216, 1001);
        ASSERT_EQ(DrawFaxPage(canvas.dc(), raster.data(), 8, kTotal, c.destHeight, 0, 1, c.firstRow, c.rowCount, 0,
                              0, 0), 0);
        for (int y = 0; y < c.drawn; ++y) {
            const int r = c.firstRow + y;
            for (int x = 0; x < 216; ++x) ASSERT_EQ(canvas.At(x, 1 + y), x == r % 216 ? 0u : kWhite) << r << "," << x;
        }
        EXPECT_EQ(canvas.At(0, 0), kRed);
        EXPECT_EQ(canvas.At(5, 1 + c.drawn), kRed) << c.firstRow << "+" << c.rowCount;
    }
}

TEST_F(PageDrawingTest, TheBrushFillsWhatTheRasterLeavesUncovered) {
    std::vector<uint8_t> raster(size_t(100) * 28, 0x00);  // 100 black rows of 216 pixels
    // fillFrom is the first canvas row under the raster that the brush paints, or -1 for none.
    // From row 30 on, 70 of the 100 rows are drawn, at y = 0 to 69.
    struct Case { int32_t flags, firstRow, fillFrom; };
    const Case cases[] = {
        {0x04, 30, 30 + 70},  // below the rows drawn, moved down by the first row
        {0x0C, 30, 70},       // right below the rows drawn
        {0x00, 30, -1},       // no fill
    };
    HBRUSH brush = platform::CreateSolidBrush(kBlue);
    for (const Case& c : cases) {
        // Larger than the 300 x 150 destination both ways, so that painting outside it can be
        // seen.
        Canvas canvas(320, 200);
        ASSERT_EQ(CDrawFaxPage(canvas.dc(), raster.data(), 8, 100, 150, 0, 0, 0, 300, c.firstRow, 100, brush, 0,
                               c.flags), 0);
        EXPECT_EQ(canvas.At(0, 69), 0u);
        EXPECT_EQ(canvas.At(215, 0), 0u);
        // Column 250 is right of the 216 raster pixels but inside the destination, so the brush
        // covers its full height, beside the drawn rows too.
        for (int y = 0; y < 150; y += 7) EXPECT_EQ(canvas.At(250, y), c.fillFrom < 0 ? kRed : kBlue) << y;
        if (c.fillFrom >= 0) {
            // With 0x04 the rows 70 to 99 stay untouched, so the pixel above the fill is red; with
            // 0x0C the fill touches the last black raster row.
            EXPECT_EQ(canvas.At(10, c.fillFrom - 1), c.fillFrom > 70 ? kRed : 0u);
            EXPECT_EQ(canvas.At(10, c.fillFrom), kBlue);
            EXPECT_EQ(canvas.At(10, 149), kBlue);
        }
        EXPECT_EQ(canvas.At(10, 150), kRed);   // nothing below the destination
        EXPECT_EQ(canvas.At(305, 10), kRed);   // nor right of it
    }
    platform::DeleteObject(brush);
}

TEST_F(PageDrawingTest, GreyLevelsShowInTheStepsGreysWithTheTopRowFirst) {
    // Reduction 2: 864 pixels, 432-byte rows, bottom-up. The top row holds levels 0..15 in its
    // first 16 pixels; the bottom row is black.
    constexpr int kTotal = 4;
    std::vector<uint8_t> raster(size_t(kTotal) * 432, 0x00);
    uint8_t* top = raster.data() + size_t(kTotal - 1) * 432;
    // Two pixels share a byte, the left one in the high half: levels 2 and 3 make byte 1 equal to
    // 0x23.
    for (int level = 0; level < 16; ++level) top[level / 2] |= uint8_t(level % 2 ? level : level << 4);
    std::memset(raster.data(), 0xFF, 432);
    Canvas canvas(864, kTotal);
    ASSERT_EQ(DrawFaxPage(canvas.dc(), raster.data(), 2, kTotal, kTotal, 0, 0, 0, kTotal, 0, 17, 0x02), 0);
    struct Case { int level; COLORREF colour; };
    // With step 17, level 1 is (15 - 1) x 17 = 238 and level 14 is 17.
    const Case cases[] = {{0, kWhite}, {1, KX_RGB(238, 238, 238)}, {14, KX_RGB(17, 17, 17)}, {15, 0}};
    for (const Case& c : cases) EXPECT_EQ(canvas.At(c.level, 0), c.colour) << c.level;
    EXPECT_EQ(canvas.At(100, 0), kWhite);
    // The first row in memory lands on the last canvas row, 3.
    EXPECT_EQ(canvas.At(100, 3), 0u);
    // At full size there are no grey rasters: the flag is dropped.
    Block block;
    Load(block, 1, 0);
    Canvas full(1728, 10);
    ASSERT_EQ(BlindDrawFaxPage(full.dc(), block.handle, 1, 10, 0, 0, 40, 10, 0, 17, 0x02), 0);
    // Drawing starts at page row 40, the first of the solid block, whose left edge is byte 30,
    // column 240. Read as four-bit levels, the same bytes would put that edge elsewhere.
    EXPECT_EQ(full.At(240, 0), 0u);
    EXPECT_EQ(full.At(239, 0), kWhite);
}

TEST_F(PageDrawingTest, GreyPageDrawsCloseToABoxFilterOfLibtiffsDecode) {
    Block block;
    Load(block, 4, 0x02);
    const int rows = (kRows + 3) / 4;
    Canvas canvas(432, rows);
    ASSERT_EQ(BlindDrawFaxPage(canvas.dc(), block.handle, 4, rows, 0, 0, 0, rows, 0, 17, 0x02), 0);
    // The loader's first row is the first line alone, then each row takes the next four lines;
    // a level is the black count of its 4 x 4 box, one less where the box's first line is black
    // across, at most 15.
    int differing = 0;
    for (int y = 0; y < rows - 1; ++y) {
        const int top = y == 0 ? 0 : 4 * y - 3, lines = y == 0 ? 1 : 4;
        for (int x = 0; x < 432; ++x) {
            const int drawn = LevelOf(canvas.At(x, y)), box = std::min(15, BlackInBox(4 * x, top, 4, lines));
            ASSERT_LE(std::abs(drawn - box), 1) << x << "," << y;
            differing += drawn != box;
        }
    }
    // Being one level off is allowed for fewer than 432 x 151 / 20 = 3261 pixels, so a general
    // shift in brightness still fails.
    EXPECT_LT(differing, 432 * rows / 20);
}

TEST_F(PageDrawingTest, TurnedPagesDrawAsPamflipTurnsThem) {
    Picture page = BlankPicture(1728, kRows);
    page.bits = reference_.bits;
    WritePicturePbm(folder_ / "page.pbm", page);
    Block block;
    Load(block, 1, 0);
    // Quarter turns take whole groups of 8 rows from the top.
    const int kept = kRows / 8 * 8;
    // Flag 0x10 asks for a quarter turn and 0x01 reverses its direction; 0x01 alone is a half
    // turn. The width and height are those of the page after the turn.
    struct Case { int32_t flags; const char* flip; int width, height; };
    const Case cases[] = {
        {0x10, "-cw", kept, 1728},
        {0x11, "-ccw", kept, 1728},
        {0x01, "-r180", 1728, kRows},
    };
    for (const Case& c : cases) {
        Block turned;
        // The same source block is turned in each case, so the test depends on the turn leaving it
        // unchanged.
        ASSERT_EQ(BlindFaxRotate(block.handle, &turned.handle, 1, kRows, c.flags), 0);
        ASSERT_NE(turned.handle, 0u);
        Canvas canvas(c.width + 1, c.height + 1);
        // A quarter-turned block needs the 0x10 flag when drawn, because its row width is no
        // longer the 1728 pixels of a page. After a half turn the block draws like an ordinary
        // one, with no flags.
        if (c.flags & 0x10) {
            // The width and row count of 5000 are far larger than the turned raster, so its own
            // size has to end the drawing.
            ASSERT_EQ(CBlindDrawFaxPage(canvas.dc(), turned.handle, 1, 1728, 0, 0, 0, 5000, 0, 5000, 0, 0,
                                        c.flags), 0);
        } else {
            ASSERT_EQ(BlindDrawFaxPage(canvas.dc(), turned.handle, 1, kRows, 0, 0, 0, kRows, 0, 0, 0), 0);
        }
        // The reference is cut to the rows the turn keeps, 600 of 604 for a quarter turn. Without
        // the cut pamflip's picture would be four columns wider.
        ASSERT_EQ(RunTool("pamcut -top 0 -height " + std::to_string(c.flags & 0x10 ? kept : kRows) + " " +
                          Quote(folder_ / "page.pbm") + " | pamflip " + c.flip + " > " + Quote(folder_ / "turned.pbm")),
                  0);
        Picture expected = ReadPicturePbm(folder_ / "turned.pbm");
        ASSERT_EQ(expected.width, c.width);
        ASSERT_EQ(expected.height, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(canvas.At(x, y), expected.Black(x, y) ? 0u : kWhite) << c.flip << " " << x << "," << y;
        // The turned raster's own size: nothing past its width or its rows.
        EXPECT_EQ(canvas.At(c.width, 0), kRed);
        EXPECT_EQ(canvas.At(0, c.height), kRed);
    }
    // Rotate turns the same way into memory of the caller's.
    Block turned;
    ASSERT_EQ(BlindFaxRotate(block.handle, &turned.handle, 1, kRows, 0x10), 0);
    const int32_t rowBytes = TurnedRowBytes(kept);
    std::vector<uint8_t> own(size_t(rowBytes) * 1728);
    // Rotate returns the number of bytes it wrote: one row for each of the 1728 columns of the
    // page.
    ASSERT_EQ(Rotate(own.data(), block.Bytes(), 1728, kept, 0x10), rowBytes * 1728);
    block.Unlock();
    const uint8_t* made = turned.Bytes();
    uint16_t width = 0;
    std::memcpy(&width, made, 2);
    // The turned block starts with four bytes ahead of its rows, and the first two hold the new
    // width, 600.
    EXPECT_EQ(width, kept);
    EXPECT_EQ(std::memcmp(made + 4, own.data(), own.size()), 0);
    turned.Unlock();
}

TEST_F(PageDrawingTest, AQuarterTurnedFaxPageOf2000RowsDraws2000WideAnd1728High) {
    // 2000 is a multiple of 8, so the quarter turn drops no rows and the width is exactly 2000.
    Raster tall = TextRaster(2000, 8);
    std::string path = (folder_ / "tall.tif").string();
    WriteFile(path, MakeFaxTiff({TiffPage{CodePage(tall), 2000, true}}));
    Block block, turned;
    ASSERT_EQ(BlindFaxPageLoad(path.c_str(), &block.handle, 1, 1, 0, 0) & 0xFFFF, 2000);
    ASSERT_EQ(BlindFaxRotate(block.handle, &turned.handle, 1, 2000, 0x10), 0);
    Canvas canvas(2001, 1729, 1, 0);
    // The destination is one column and one row larger than the turned page, so the raster decides
    // where drawing ends.
    ASSERT_EQ(CBlindDrawFaxPage(canvas.dc(), turned.handle, 1, 1729, 0, 0, 0, 2001, 0, 1729, 0, 0, 0x10), 0);
    // The canvas started black: the turned raster's white margin reaches its last column and row.
    EXPECT_EQ(canvas.At(1999, 1727), kWhite);
    EXPECT_EQ(canvas.At(2000, 5), 0u);
    EXPECT_EQ(canvas.At(5, 1728), 0u);
}

TEST_F(PageDrawingTest, GreyQuarterTurnDrawsAsPamflipTurnsTheGreyPage) {
    Block block;
    Load(block, 4, 0x02);
    const int rows = (kRows + 3) / 4;  // the rows the page takes at the block's top
    Canvas flat(432, rows);
    ASSERT_EQ(BlindDrawFaxPage(flat.dc(), block.handle, 4, rows, 0, 0, 0, rows, 0, 17, 0x02), 0);
    // The levels are read back from an unturned drawing, so both sides of the comparison start
    // from the same greys and only the turn is tested.
    Levels levels{432, rows, std::vector<uint8_t>(size_t(432) * rows)};
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 432; ++x) levels.At(x, y) = uint8_t(LevelOf(flat.At(x, y)));
    WritePgm(folder_ / "grey.pgm", levels);
    // 604 lines make 151 grey rows, of which 18 groups of 8 are kept: 144.
    const int kept = rows / 8 * 8;
    for (int32_t flags : {0x12, 0x13}) {
        Block turned;
        ASSERT_EQ(BlindFaxRotate(block.handle, &turned.handle, 4, rows, flags), 0);
        Canvas canvas(kept, 432);
        // The direction bit matters only when turning; both results are drawn with 0x12.
        ASSERT_EQ(CBlindDrawFaxPage(canvas.dc(), turned.handle, 4, 432, 0, 0, 0, kept, 0, 432, 0, 17, 0x12), 0);
        const std::string flip = flags == 0x12 ? "-cw" : "-ccw";
        ASSERT_EQ(RunTool("pamcut -top 0 -height " + std::to_string(kept) + " " + Quote(folder_ / "grey.pgm") +
                          " | pamflip " + flip + " > " + Quote(folder_ / "turned.pgm")), 0);
        Levels expected = ReadPgm(folder_ / "turned.pgm");
        ASSERT_EQ(expected.width, kept);
        ASSERT_EQ(expected.height, 432);
        for (int y = 0; y < 432; ++y)
            for (int x = 0; x < kept; ++x)
                ASSERT_EQ(LevelOf(canvas.At(x, y)), expected.At(x, y)) << flip << " " << x << "," << y;
    }
}

TEST_F(PageDrawingTest, TurningRefusesWhatItCannotTurn) {
    Block block;
    Load(block, 4, 0x02);
    // A non-zero start value, to show that a refused turn sets the handle to 0.
    HGLOBAL turned = 1;
    EXPECT_EQ(BlindFaxRotate(block.handle, &turned, 7, 100, 0x10), FAX_ERR_READ);
    EXPECT_EQ(turned, 0u);
    EXPECT_EQ(BlindFaxRotate(0, &turned, 4, 100, 0x10), FAX_ERR_LOCK);
    EXPECT_EQ(CBlindDrawFaxPage(0, 0, 4, 10, 0, 0, 0, 10, 0, 10, 0, 17, 0x02), FAX_ERR_LOCK);
    // Reduction 9 is refused although the context and raster are null as well, so the reduction is
    // checked before either is used.
    EXPECT_EQ(CDrawFaxPage(0, nullptr, 9, 10, 10, 0, 0, 0, 10, 0, 10, 0, 0, 0), FAX_ERR_READ);
    // A grey block whose row count word claims more rows than it holds.
    Block lying;
    // At reduction 4 a grey row is 432 pixels of four bits, 216 bytes, so this block has room for
    // ten rows.
    lying.handle = platform::GlobalAlloc(platform::kGmemMoveable | platform::kGmemZeroInit, 216 * 10);
    auto* bytes = static_cast<uint8_t*>(platform::GlobalLock(lying.handle));
    const uint16_t claimed = 5000;
    std::memcpy(bytes, &claimed, 2);
    platform::GlobalUnlock(lying.handle);
    // The turn refuses the block, while the drawing below succeeds and stops at the rows that
    // really fit.
    EXPECT_EQ(BlindFaxRotate(lying.handle, &turned, 4, 5000, 0x12), FAX_ERR_READ);
    Canvas canvas(432, 20);
    EXPECT_EQ(BlindDrawFaxPage(canvas.dc(), lying.handle, 4, 20, 0, 0, 0, 5000, 0, 17, 0x02), 0);
    // The count word fills the first four pixels of the block's first row, which is drawn last, at
    // y = 9; column 100 keeps clear of it.
    EXPECT_EQ(canvas.At(100, 9), kWhite);  // the ten rows the block has
    EXPECT_EQ(canvas.At(0, 10), kRed);
}

// The reference scalers: each destination pixel the mean of its source box (at least one
// pixel), or the source pixel at its centre.
void BoxSpan(int k, int source, int dest, int* first, int* end) {
    *first = int(int64_t(k) * source / dest);
    *end = std::max(int(int64_t(k + 1) * source / dest), *first + 1);
}

// Takes the middle of destination pixel k, (k + 1/2) x source / dest, in whole numbers. For 1728
// to 432, pixel 0 reads source pixel 2. The 64-bit product keeps large sizes from overflowing.
int CentreOf(int k, int source, int dest) { return int((2 * int64_t(k) + 1) * source / (2 * int64_t(dest))); }

// The box must not be empty, which BoxSpan ensures. Adding n / 2 rounds to nearest: 8 white pixels
// of 16 give (2040 + 8) / 16 = 128.
COLORREF BoxMean(const Raster& page, int x0, int x1, int y0, int y1) {
    int white = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) white += !page.Pixel(y, x);
    const int v = (255 * white + n / 2) / n;
    return KX_RGB(v, v, v);
}

// One step per channel is allowed, since two scalers may round the same mean differently.
bool CloseColours(COLORREF a, COLORREF b) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
    }
    return true;
}

TEST_F(PageDrawingTest, StretchedRowsMatchAPlainScalerInEveryBand) {
    Block block;
    Load(block, 1, 0);
    const uint8_t* rows = block.Bytes();
    struct Case { int32_t firstRow, rowCount, width, height, mode; };
    const Case cases[] = {
        {0, 148, 432, 37, platform::kHalftone},         // one band, 4 x 4 boxes
        {0, kRows, 432, 148, platform::kColorOnColor},  // four bands of 151 rows
        {2, 600, 1728, 600, platform::kColorOnColor},   // unscaled across bands
        {100, 302, 864, 906, platform::kHalftone},      // enlarged: 1 x 3 boxes of one pixel
    };
    for (const Case& c : cases) {
        Canvas canvas(c.width, c.height + 1);
        // The mode belongs to the device context and decides how the stretch picks its pixels, so
        // it is set before the call.
        platform::SetStretchBltMode(canvas.dc(), c.mode);
        ASSERT_EQ(StretchBitmapBuf(canvas.dc(), 0, 0, c.width, c.height, rows, 0, c.firstRow, 1728, c.rowCount,
                                   platform::kSrcCopy), 1);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                COLORREF expected;
                if (c.mode == platform::kHalftone) {
                    int x0, x1, y0, y1;
                    BoxSpan(x, 1728, c.width, &x0, &x1);
                    // The spans count from firstRow. With 302 rows enlarged to 906, canvas row 4
                    // starts and ends at 1, which BoxSpan widens to one row, page row 101.
                    BoxSpan(y, c.rowCount, c.height, &y0, &y1);
                    expected = BoxMean(reference_, x0, x1, c.firstRow + y0, c.firstRow + y1);
                } else {
                    // The centre is taken over the whole row count, not within a band, so a band
                    // that rounded its own edges would differ here. For 604 rows to 148, canvas
                    // row 1 reads page row 6.
                    const int sy = c.firstRow + CentreOf(y, c.rowCount, c.height);
                    expected = reference_.Pixel(sy, CentreOf(x, 1728, c.width)) ? 0 : kWhite;
                }
                ASSERT_TRUE(CloseColours(canvas.At(x, y), expected))
                    << c.rowCount << " rows to " << c.height << ": " << x << "," << y << " " << std::hex
                    << canvas.At(x, y) << " " << expected;
            }
        }
        EXPECT_EQ(canvas.At(c.width / 2, c.height), kRed) << "a row below the rectangle";
    }
    block.Unlock();
}

TEST_F(PageDrawingTest, StretchedBitmapMatchesABoxFilterWithTheRasterOperation) {
    HBITMAP page = 0;
    // The bitmap passes to the caller, who deletes it after both operations.
    ASSERT_EQ(int32_t(HBitmapFaxPageLoad(path_.c_str(), &page, 1, 0)), kRows);
    for (uint32_t rop : {platform::kSrcCopy, platform::kNotSrcCopy}) {
        Canvas canvas(432 + 10, 150 + 10);
        platform::SetStretchBltMode(canvas.dc(), platform::kHalftone);
        ASSERT_EQ(StretchHBitmap(canvas.dc(), 10, 10, 432, 150, page, 0, 4, 1728, 600, rop), 1);
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 432; ++x) {
                // 1728 x 600 to 432 x 150 gives exact 4 x 4 boxes. The source starts at row 4, so
                // the last canvas row takes page rows 600 to 603.
                COLORREF expected = BoxMean(reference_, 4 * x, 4 * x + 4, 4 + 4 * y, 8 + 4 * y);
                // The inverted copy is the complement of each channel, so the same mean serves for
                // both operations.
                if (rop == platform::kNotSrcCopy) expected ^= 0xFFFFFF;
                ASSERT_TRUE(CloseColours(canvas.At(10 + x, 10 + y), expected)) << x << "," << y;
            }
        }
        // The picture starts at (10, 10), so this pixel just outside its corner keeps the
        // background.
        EXPECT_EQ(canvas.At(9, 9), kRed);
    }
    platform::DeleteBitmap(page);
}

}  // namespace
}  // namespace kxcore32::testing
