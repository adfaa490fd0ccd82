/*
 * Checks two ways of loading a fax page: FaxPageLoad decodes into a raster of the caller's,
 * BlindFaxPageLoad allocates a global memory block and hands back its handle. Each test codes a
 * generated raster into a one-page .kxf file, loads it and compares rows, block size or error
 * codes. The blind loader's 64-bit result holds the row count or an error in its low half and a
 * separate value in its high half.
 */
#include <gtest/gtest.h>

#include "kxcore32/documents/tests/fax_fixtures.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32::testing {
namespace {

class FaxPageLoadersTest : public ::testing::Test {
protected:
    // Replaces an existing file of that name, which the block size test relies on when it loops.
    // The row count goes into the header as int16_t, so a page must stay below 32768 rows.
    std::string Kxf(const std::string& name, const Raster& page, bool fine, bool lineTable = true) {
        fs::path path = folder_ / name;
        WriteFile(path, MakeKxf({{CodePage(page), int16_t(page.rows)}}, fine, lineTable));
        return path.string();
    }
    // GoogleTest builds a new fixture for each test, so no two tests share files.
    TempFolder folder_;
};

TEST_F(FaxPageLoadersTest, FaxPageLoadRefusesReductionsOutsideTheTable) {
    std::string path = Kxf("a.kxf", TextRaster(100), true);
    std::vector<uint8_t> raster(216 * 200);
    // 33 is one past the largest reduction loaded in these tests; 7 and 12 fall between accepted
    // steps.
    for (int bad : {0, 7, 9, 12, 33, -1}) {
        EXPECT_EQ(FaxPageLoad(path.c_str(), raster.data(), 1, bad, 200, 0, 0), FAX_ERR_READ) << bad;
    }
    EXPECT_EQ(FaxPageLoad(path.c_str(), raster.data(), 1, 1, 200, 0, 0x2), 100)
        << "grey is cleared at full size";
    EXPECT_EQ(FaxPageLoad((folder_ / "none.kxf").c_str(), raster.data(), 1, 1, 200, 0, 0), -1);
}

TEST_F(FaxPageLoadersTest, FaxPageLoadPassesOnlyGreyFilterAndBadLineOptions) {
    Raster page = TextRaster(100);
    std::string path = Kxf("a.kxf", page, true);
    std::vector<uint8_t> plain(216 * 100), bottomUp(216 * 100);
    ASSERT_EQ(FaxPageLoad(path.c_str(), plain.data(), 1, 1, 100, 0, 0), 100);
    ASSERT_EQ(FaxPageLoad(path.c_str(), bottomUp.data(), 1, 1, 100, 0, 0x2000 | 0x1000), 100);
    EXPECT_EQ(plain, bottomUp) << "bottom-up and no-EOL are not the caller's to ask here";
    // A Raster keeps black as 1 and a loaded row keeps it as 0, so a white margin byte 0x00 comes
    // back as 0xFF.
    EXPECT_EQ(plain[0], uint8_t(~page.Row(0)[0]));
}

TEST_F(FaxPageLoadersTest, BlindLoadHandsBackABlockSizedForThePage) {
    Raster page = TextRaster(300);
    // Here rows and stride describe the allocated block, not the decoded page; high is the upper
    // half of the result, 1 for the fine pages and 0 for the normal one.
    struct Case { bool fine; int reduction; int options; int rows; size_t stride; int64_t high; };
    const Case cases[] = {
        {true, 1, 0, 333, 216, 1},        // (300 + 32) / 1, and the row of the last lines gathered
        {false, 1, 0, 665, 216, 0},       // twice for a normal page
        {true, 5, 0, 67, 44, 1},
        {true, 24, 0x2000, 14, 12, 1},    // bottom-up rows padded to 4 bytes
        {true, 32, 0, 11, 8, 1},
        {true, 4, 0x2, 84, 216, 1},       // grey
    };
    for (const Case& c : cases) {
        std::string path = Kxf("p.kxf", page, c.fine);
        // The load adds a live block and the free takes it away, so a second block left behind
        // would show in the count.
        size_t before = platform::LiveMemoryBlockCount();
        HGLOBAL block = 0;
        int64_t result = BlindFaxPageLoad(path.c_str(), &block, 1, c.reduction, 0, c.options);
        ASSERT_NE(block, 0u);
        EXPECT_EQ(result >> 32, c.high) << c.reduction;
        EXPECT_EQ(platform::GlobalSize(block), size_t(c.rows) * c.stride) << c.reduction;
        EXPECT_GT(int32_t(result) & 0xFFFF, 0);
        EXPECT_EQ(platform::GlobalFree(block), 0u);
        EXPECT_EQ(platform::LiveMemoryBlockCount(), before);
    }
}

TEST_F(FaxPageLoadersTest, BlindLoadRowsMatchFaxPageLoad) {
    Raster page = TextRaster(300);
    std::string path = Kxf("p.kxf", page, true, false);  // no line table: the lines are counted
    HGLOBAL block = 0;
    int64_t result = BlindFaxPageLoad(path.c_str(), &block, 1, 1, 0, 0);
    EXPECT_EQ(int32_t(result), 300);
    // The 7 extra EOLs count as lines: 307 + 32 + 1 makes 340 rows allocated, though the result
    // still reports 300.
    EXPECT_EQ(platform::GlobalSize(block), size_t(300 + 7 + 32 + 1) * 216)
        << "counting finds every EOL: the leading one and the return to control's six";
    auto* rows = static_cast<uint8_t*>(platform::GlobalLock(block));
    for (int r = 0; r < 300; ++r) {
        for (int i = 0; i < 216; ++i) ASSERT_EQ(rows[r * 216 + i], uint8_t(~page.Row(r)[i])) << r;
    }
    platform::GlobalUnlock(block);
    platform::GlobalFree(block);
}

TEST_F(FaxPageLoadersTest, BlindLoadPlacesBottomUpAndGreyRowsAsAsked) {
    Raster page = BlankRaster(100);
    std::memset(page.Row(0), 0xFF, 216);  // the top line black
    std::string path = Kxf("p.kxf", page, true);
    // Bottom-up: the decoded rows are moved to the start of the block, the top row last.
    HGLOBAL block = 0;
    int64_t result = BlindFaxPageLoad(path.c_str(), &block, 1, 1, 0, 0x2000);
    ASSERT_EQ(int32_t(result), 100);
    auto* rows = static_cast<uint8_t*>(platform::GlobalLock(block));
    // Page row r of 100 lies at row 99 - r. The block has 100 + 32 + 1 = 133 rows, so row 132 is
    // its last.
    EXPECT_EQ(rows[99 * 216], 0x00) << "the top row is the 100th in memory";
    EXPECT_EQ(rows[98 * 216], 0xFF);
    EXPECT_EQ(rows[132 * 216], 0xFF) << "rows the page does not fill are white";
    platform::GlobalFree(block);
    // Grey without bottom-up: the rows stay at the end, the allocated count in the first word.
    result = BlindFaxPageLoad(path.c_str(), &block, 1, 2, 0, 0x2);
    // 132 / 2 + 1 gives 67 rows; 864 pixels of four bits take 432 bytes.
    int allocated = (100 + 32) / 2 + 1;
    ASSERT_EQ(platform::GlobalSize(block), size_t(allocated) * 432);
    rows = static_cast<uint8_t*>(platform::GlobalLock(block));
    EXPECT_EQ(rows[0] | (rows[1] << 8), allocated);
    // Each half byte is one pixel, so 0x88 is two neighbours at level 8.
    EXPECT_EQ(rows[size_t(allocated - 1) * 432], 0x88) << "the first row, from the black line alone";
    platform::GlobalFree(block);
}

TEST_F(FaxPageLoadersTest, BlindLoadFailuresLeaveNoBlock) {
    std::string path = Kxf("p.kxf", TextRaster(50), true);
    // A page past the last gives 0 in both halves, so the high half alone does not tell failure
    // from success. The missing .txt file is not reported as an open error: its name is judged
    // first.
    struct Case { std::string path; int page; int reduction; int32_t low; int64_t high; };
    const Case cases[] = {
        {path, 1, 7, FAX_ERR_READ, 0},
        {(folder_ / "none.kxf").string(), 1, 1, FAX_ERR_OPEN, -1},
        {(folder_ / "none.txt").string(), 1, 1, FAX_ERR_NOT_FAX_DOCUMENT, -1},
        {path, 2, 1, 0, 0},
    };
    size_t before = platform::LiveMemoryBlockCount();
    for (const Case& c : cases) {
        // A non-zero start value shows that a failing load clears the handle.
        HGLOBAL block = 77;
        int64_t result = BlindFaxPageLoad(c.path.c_str(), &block, c.page, c.reduction, 0, 0);
        EXPECT_EQ(int32_t(result), c.low) << c.path;
        EXPECT_EQ(result >> 32, c.high) << c.path;
        EXPECT_EQ(block, 0u);
    }
    EXPECT_EQ(platform::LiveMemoryBlockCount(), before);
}

}  // namespace
}  // namespace kxcore32::testing
