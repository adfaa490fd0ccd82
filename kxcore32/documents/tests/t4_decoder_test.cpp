/*
 * Feeds T.4 data to the fax page decoder and checks the rows, the bad-line count and the stop flag
 * that come back in one packed result. Hand-made bit streams cover damaged lines, row limits, fill
 * and page ends; random damage covers the bounds; pages written by netpbm and libtiff tools cover
 * real encoders, file containers and both bit orders. DecodeData() and DecodeFile() both return a
 * Decoded, whose rows have 1 for white and are inverted before they are compared with a fixture
 * raster. The last test is separate and compares the row painter with the plain SetBlack.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include "kxcore32/documents/fax_page_decoder.h"
#include "kxcore32/documents/tests/fax_fixtures.h"
#include "kxcore32/documents/t4_lookup.h"
#include "kxcore32/documents/tests/t4_bits.h"

namespace kxcore32::testing {
namespace {

// The result packs the row count in bits 0 to 15, the damaged lines in bits 16 to 30 and the stop
// flag in bit 31. Three rows with one bad line are 0x00010003. A test that compares result with a
// plain row count therefore also requires no bad lines and no stop.
struct Decoded {
    int32_t result = 0;
    std::vector<uint8_t> rows;  // top-down, 216 bytes each, 1 = white
    int Rows() const { return result & 0xFFFF; }
    int BadLines() const { return (uint32_t(result) >> 16) & 0x7FFF; }
    bool Stopped() const { return uint32_t(result) >> 31; }
    // The rows back in the raster convention of the fixtures (1 = black).
    Raster AsRaster() const {
        Raster r = BlankRaster(Rows());
        // The loop runs over the rows the decoder reported, not over the whole buffer, so the
        // filler after them never gets into the raster.
        for (size_t i = 0; i < r.bits.size(); ++i) r.bits[i] = uint8_t(~rows[i]);
        return r;
    }
};

Decoded DecodeData(const std::vector<uint8_t>& data, bool fine = true, int maxRows = 4000,
                   int rowLimit = 0, int options = 0) {
    Decoded d;
    // The filler differs from white, 0xFF, and black, 0x00, so a test can tell a row that was
    // never written. In options, bits 8 and 9 choose the noise filter and bits 10 and 11 choose
    // what happens to damaged lines.
    d.rows.assign(size_t(maxRows) * 216, 0xAB);
    d.result = DecodeFaxPageData(data.data(), data.size(), fine, d.rows.data(), 1, maxRows, rowLimit, options);
    return d;
}

std::vector<uint8_t> Row(const Decoded& d, int r) {
    return std::vector<uint8_t>(d.rows.begin() + r * 216, d.rows.begin() + (r + 1) * 216);
}

std::vector<uint8_t> Inverted(const uint8_t* line) {
    std::vector<uint8_t> row(216);
    for (int i = 0; i < 216; ++i) row[i] = uint8_t(~line[i]);
    return row;
}

std::vector<uint8_t> WhiteRow() { return std::vector<uint8_t>(216, 0xFF); }

TEST(DecodeFaxPage, ThousandCodedLinesOfAFinePageComeBackAsThousandRows) {
    Raster page = TextRaster(1000);
    Decoded d = DecodeData(CodePage(page));
    EXPECT_EQ(d.result, 1000);
    EXPECT_TRUE(d.AsRaster() == page);
}

TEST(DecodeFaxPage, DataBeforeTheFirstEolIsIgnored) {
    Raster page = RandomRaster(20, 4, 20);
    // Without the leading EOL the decoder has no line start until the EOL after the first line, so
    // that line is lost and row r holds source line r + 1.
    Decoded d = DecodeData(CodePage(page, false));
    ASSERT_EQ(d.Rows(), 19);
    for (int r = 0; r < 19; ++r) EXPECT_EQ(Row(d, r), Inverted(page.Row(r + 1))) << r;
}

TEST(DecodeFaxPage, NormalPageRowsAreDoubledAtFullSizeAndKeptAtHalfSize) {
    Raster page = TextRaster(1000);
    std::vector<uint8_t> data = CodePage(page);
    Decoded d = DecodeData(data, false);
    EXPECT_EQ(d.Rows(), 2000);
    EXPECT_EQ(Row(d, 0), Row(d, 1));
    EXPECT_EQ(Row(d, 1998), Inverted(page.Row(999)));
    std::vector<uint8_t> half(1100 * 108);
    EXPECT_EQ(DecodeFaxPageData(data.data(), data.size(), false, half.data(), 2, 1100, 0, 0), 1000);
}

TEST(DecodeFaxPage, FinePageAtHalfSizeTakesTheFirstLineAloneThenPairs) {
    Raster page = BlankRaster(5);
    page.Set(0, 0);   // row 1: line 1
    page.Set(1, 3);   // row 2: lines 2 and 3
    page.Set(2, 5);
    page.Set(4, 10);  // row 3: lines 4 and 5 (the last, written at the page's end)
    std::vector<uint8_t> data = CodePage(page);
    std::vector<uint8_t> rows(10 * 108, 0);
    ASSERT_EQ(DecodeFaxPageData(data.data(), data.size(), true, rows.data(), 2, 10, 0, 0), 3);
    // Output rows have 1 for white, so a clear bit is black. Two source columns share one output
    // column: pixels 2 and 3 fall in column 1, 5 in column 2 and 10 in column 5.
    auto black = [&](int row, int x) { return !((rows[row * 108 + x / 8] >> (7 - x % 8)) & 1); };
    EXPECT_TRUE(black(0, 0));
    EXPECT_TRUE(black(1, 1));
    EXPECT_TRUE(black(1, 2));
    EXPECT_FALSE(black(0, 1));
    EXPECT_TRUE(black(2, 5));
    // The black columns, 0 to 5, all lie in the first byte of their row, so exactly one byte in
    // each of the three rows differs from white.
    EXPECT_EQ(std::count(rows.begin(), rows.begin() + 3 * 108, 0xFF), 3 * 108 - 3);
}

// A page of three lines where the second is damaged as given.
std::vector<uint8_t> PageWithDamagedLine(const T4Bits& damaged) {
    // The first line, 100 + 28 + 1600 = 1728 pixels, is sound and gives the replacement modes a
    // row to copy. The last one is all black, so a test can see that decoding found its place
    // again after the damage.
    T4Bits bits;
    bits.AlignedEol().Runs({100, 28, 1600}).AlignedEol();
    std::vector<uint8_t> data = bits.Bytes();
    // The damaged line starts at a byte boundary after the first line's EOL.
    std::vector<uint8_t> middle = damaged.Bytes();
    // This stream is built on its own, with its bit count starting at 0, so the damaged part must
    // end on a byte boundary for the pieces to join without stray bits.
    T4Bits last;
    last.Runs({0, 1728}).AlignedEol();
    for (int i = 0; i < 6; ++i) last.AlignedEol();
    std::vector<uint8_t> tail = last.Bytes();
    data.insert(data.end(), middle.begin(), middle.end());
    data.insert(data.end(), tail.begin(), tail.end());
    return data;
}

TEST(DecodeFaxPage, ShortLineIsMadeWhiteAfterItsLastWholeByteOrReplaced) {
    T4Bits shortLine;
    shortLine.Runs({1000, 696}).AlignedEol();  // 1696 pixels: the black run ends at the EOL
    std::vector<uint8_t> data = PageWithDamagedLine(shortLine);
    Decoded keep = DecodeData(data);
    ASSERT_EQ(keep.Rows(), 3);
    EXPECT_EQ(keep.BadLines(), 1);
    std::vector<uint8_t> expected = WhiteRow();
    // 1000 + 696 = 1696 pixels are exactly 212 bytes, so the whole black run survives and only
    // bytes 212 to 215 are made white.
    for (int x = 1000; x < 1696; ++x) expected[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    EXPECT_EQ(Row(keep, 1), expected);

    // Mode 2 puts the previous row in place of a short line, while mode 1 leaves it as in mode 0.
    // The line counts as bad even when it is replaced.
    Decoded replaced = DecodeData(data, true, 4000, 0, 2 << 10);
    EXPECT_EQ(replaced.BadLines(), 1);
    EXPECT_EQ(Row(replaced, 1), Row(replaced, 0));
    EXPECT_EQ(Row(DecodeData(data, true, 4000, 0, 1 << 10), 1), expected) << "mode 1 keeps short lines";
}

TEST(DecodeFaxPage, ShortLineLosesThePixelsOfItsUnfinishedByte) {
    T4Bits shortLine;
    // 1000 + 700 = 1700 pixels are 212 bytes and 4 pixels. The decoder keeps whole bytes only, so
    // the expected row is the same as for 1696 pixels.
    shortLine.Runs({1000, 700}).AlignedEol();  // ends 4 pixels into byte 212
    Decoded d = DecodeData(PageWithDamagedLine(shortLine));
    std::vector<uint8_t> expected = WhiteRow();
    for (int x = 1000; x < 1696; ++x) expected[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    EXPECT_EQ(Row(d, 1), expected);
}

TEST(DecodeFaxPage, RunPastTheLineEndIsCutCountedAndDecodingResumesAtTheNextEol) {
    T4Bits longLine;
    // The second run would end at pixel 2000 and is cut at 1728. The three runs of 5 after it must
    // be skipped up to the EOL; taken as pixels, they would spoil the next row or add one.
    longLine.Runs({1000, 1000}).Runs({5, 5, 5}).AlignedEol();
    std::vector<uint8_t> data = PageWithDamagedLine(longLine);
    Decoded keep = DecodeData(data);
    ASSERT_EQ(keep.Rows(), 3);
    EXPECT_EQ(keep.BadLines(), 1);
    std::vector<uint8_t> cut = WhiteRow();
    for (int x = 1000; x < 1728; ++x) cut[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    EXPECT_EQ(Row(keep, 1), cut);
    EXPECT_EQ(Row(keep, 2), std::vector<uint8_t>(216, 0)) << "the all-black line after it";
    // Mode 1, which keeps short lines, does replace one that runs too long, as modes 2 and 3 do.
    for (int mode : {1, 2, 3}) {
        Decoded replaced = DecodeData(data, true, 4000, 0, mode << 10);
        EXPECT_EQ(Row(replaced, 1), Row(replaced, 0)) << "mode " << mode;
    }
}

TEST(DecodeFaxPage, ReturnToControlAddsNoRowsAndCountModeCountsEveryEol) {
    Raster page = RandomRaster(50, 9, 10);
    std::vector<uint8_t> data = CodePage(page);
    EXPECT_EQ(DecodeData(data).result, 50);
    // Count mode is called without a raster and with no rows. 1 leading EOL, 50 line ends and 6
    // for the return to control make 57.
    EXPECT_EQ(DecodeFaxPageData(data.data(), data.size(), true, nullptr, 0, 0, 0, kDecodeCount), 57)
        << "the leading EOL, one per line and the six of the return to control";
}

TEST(DecodeFaxPage, WholeLastLineWithoutEolIsKeptAndAnUnfinishedOneDropped) {
    // TIFF pages end without the return to control: the last line has no EOL after it.
    T4Bits whole;
    // The second line has 0 + 1728 pixels, so it is complete by its pixel count although the data
    // ends there. The two streams below end at 1000 pixels and past 1728, and both lose that line.
    whole.AlignedEol().Runs({100, 28, 1600}).AlignedEol().Runs({0, 1728});
    Decoded d = DecodeData(whole.Bytes());
    ASSERT_EQ(d.Rows(), 2);
    EXPECT_EQ(Row(d, 1), std::vector<uint8_t>(216, 0));
    T4Bits unfinished;
    unfinished.AlignedEol().Runs({100, 28, 1600}).AlignedEol().Runs({0, 1000});
    EXPECT_EQ(DecodeData(unfinished.Bytes()).Rows(), 1);
    T4Bits cut;
    cut.AlignedEol().Runs({100, 28, 1600}).AlignedEol().Runs({1000, 1000});
    EXPECT_EQ(DecodeData(cut.Bytes()).Rows(), 1) << "a line cut past its end with no EOL after it";
}

TEST(DecodeFaxPage, RowLimitStopsExactlyThereAndSaysSo) {
    Raster page = TextRaster(300);
    std::vector<uint8_t> data = CodePage(page);
    // A negative limit gives the number of rows to stop after, here 10, and 0 leaves only maxRows
    // in force.
    Decoded limited = DecodeData(data, true, 100, -10);
    EXPECT_EQ(limited.Rows(), 10);
    EXPECT_TRUE(limited.Stopped());
    Decoded full = DecodeData(data, true, 100, 0);
    EXPECT_EQ(full.Rows(), 100);
    EXPECT_TRUE(full.Stopped()) << "maxRows limits too";
    EXPECT_EQ(Row(full, 99), Inverted(page.Row(99)));
    EXPECT_EQ(full.rows.size(), 100u * 216) << "nothing past the raster";
    // Positive limits, and negative ones whose size reaches maxRows, are refused before anything
    // is written: no rows, the stop flag set and the filler still in place.
    for (int bad : {5, 1, -100, -200}) {
        Decoded refused = DecodeData(data, true, 100, bad);
        EXPECT_EQ(uint32_t(refused.result), 0x80000000u) << bad;
        EXPECT_EQ(refused.rows[0], 0xAB) << bad;
    }
    Decoded small = DecodeData(CodePage(TextRaster(5)), true, 100, -10);
    EXPECT_EQ(small.result, 5) << "a page shorter than the limit is not stopped";
}

TEST(DecodeFaxPage, FiveHundredExactEmptyLinesEndThePage) {
    Raster page = RandomRaster(3, 2, 20);
    std::vector<uint8_t> data = CodePage(page);
    T4Bits empties;
    // 500 EOLs of 12 bits are 6000 bits, exactly 750 bytes, so the last one has no zero bits added
    // after it and the appended page starts right behind it.
    for (int i = 0; i < 500; ++i) empties.Eol();
    std::vector<uint8_t> exact = data;
    std::vector<uint8_t> bytes = empties.Bytes();
    exact.insert(exact.end(), bytes.begin(), bytes.end());
    // This copy has no leading EOL. Its first line still decodes in the loose case, because the
    // last filled EOL stands directly before it, which makes 3 + 3 = 6 rows. That count also shows
    // that the six EOLs of a return to control do not end the page by themselves.
    std::vector<uint8_t> more = CodePage(page, false);
    std::vector<uint8_t> withMore = exact;
    withMore.insert(withMore.end(), more.begin(), more.end());
    EXPECT_EQ(DecodeData(withMore).Rows(), 3) << "nothing after 500 exact empty lines";

    // EOLs with fill bits do not count toward the end.
    T4Bits filled;
    for (int i = 0; i < 600; ++i) filled.Eol(4);
    std::vector<uint8_t> loose = data;
    bytes = filled.Bytes();
    loose.insert(loose.end(), bytes.begin(), bytes.end());
    loose.insert(loose.end(), more.begin(), more.end());
    EXPECT_EQ(DecodeData(loose).Rows(), 6);
}

TEST(DecodeFaxPage, NoiseFilterRemovesIsolatedPixelsAndLagsALine) {
    Raster page = BlankRaster(6);
    page.Set(2, 500);                      // isolated
    page.Set(3, 900); page.Set(3, 901);    // a horizontal pair
    page.Set(4, 1300); page.Set(5, 1300);  // a vertical pair
    std::vector<uint8_t> data = CodePage(page);
    struct Case { int mode; bool isolated; bool pair; bool vertical; };
    const Case cases[] = {{0, true, true, true}, {1, false, true, true}, {2, false, true, true},
                          {3, false, true, false}};
    for (const Case& c : cases) {
        Decoded d = DecodeData(data, true, 4000, 0, c.mode << 8);
        ASSERT_EQ(d.Rows(), 6) << c.mode;
        int lag = c.mode ? 1 : 0;
        Raster r = d.AsRaster();
        EXPECT_EQ(r.Pixel(2 + lag, 500), c.isolated) << c.mode;
        EXPECT_EQ(r.Pixel(3 + lag, 900), c.pair) << c.mode;
        EXPECT_EQ(r.Pixel(4 + lag, 1300), c.vertical) << c.mode;
    }
}

TEST(DecodeFaxPage, ShortRunsOfFillAndEolsEndCleanly) {
    // Data ending in zero fill of every length, alone and after a line, in each bit position.
    for (size_t length = 0; length < 80; ++length) {
        for (uint8_t last : {0x00, 0x80, 0x01}) {
            std::vector<uint8_t> zeros(length, 0);
            // The guard is needed because back() on an empty vector is undefined.
            if (length) zeros.back() = last;
            EXPECT_LE(DecodeData(zeros).Rows(), 1);
            std::vector<uint8_t> page = CodePage(BlankRaster(1));
            page.insert(page.end(), zeros.begin(), zeros.end());
            EXPECT_EQ(DecodeData(page).Rows(), 1) << length;
            // An EOL needs at least eleven zeros before its 1. 0x80 ends its byte with the 1 after
            // seven zeros, so one more zero byte is enough: 15 zeros at length 2. 0x01 has its 1
            // first and needs two zero bytes before it, 16 zeros at length 3.
            EXPECT_EQ(DecodeFaxPageData(zeros.data(), zeros.size(), true, nullptr, 0, 0, 0, kDecodeCount) & 0xFFFF,
                      (last == 0x80 && length >= 2) || (last == 0x01 && length >= 3) ? 1 : 0)
                << length;
        }
    }
}

TEST(DecodeFaxPage, DamagedDataNeverReachesPastTheRaster) {
    Raster page = TextRaster(400);
    std::vector<uint8_t> good = CodePage(page);
    std::mt19937 rng(17);
    for (int trial = 0; trial < 200; ++trial) {
        // The four kinds of damage are a cut at a random place, 50 flipped bits, random bytes, and
        // zeros only. The fixed seed makes a failing trial repeatable.
        std::vector<uint8_t> data = good;
        switch (trial % 4) {
        case 0: data.resize(rng() % data.size()); break;
        case 1: for (int i = 0; i < 50; ++i) data[rng() % data.size()] ^= uint8_t(1 << (rng() % 8)); break;
        case 2: for (auto& b : data) b = uint8_t(rng()); break;
        case 3: data.assign(rng() % 5000, 0); break;
        }
        // Even trials decode as a normal page, where 400 lines would double to 800 rows. A page
        // cut after more than 225 lines therefore runs into the limit of 450 and really tests it.
        Decoded d = DecodeData(data, trial & 1, 450, 0, int(rng() % 4) << 10 | int(rng() % 4) << 8);
        ASSERT_GE(d.Rows(), 0);
        ASSERT_LE(d.Rows(), 450);
    }
}

// Reference pages written by netpbm and libtiff decode to the pixels of the source.
class ReferencePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = TextRaster(500, 21);
        // Sixty lines get 150 bytes of four black and four white pixels in turn, which adds a
        // stretch of many short runs to the text.
        for (int y = 400; y < 460; ++y) std::memset(page_.Row(y) + 20, 0xF0, 150);
        pbm_ = folder_ / "page.pbm";
        WritePbm(pbm_, page_);
    }
    void Make(const std::string& command) {
        std::string log;
        ASSERT_EQ(RunTool(command, &log), 0) << command << "\n" << log;
    }
    Decoded DecodeFile(const fs::path& path) {
        Decoded d;
        d.rows.assign(size_t(2000) * 216, 0);
        uint8_t block[16384];
        d.result = DecodeFaxPage(path.c_str(), block, d.rows.data(), 1, 1, 2000, 0, 0);
        return d;
    }
    // libtiff's own decode of the page (min-is-white: 1 = black, as the fixtures keep it).
    Raster LibtiffPixels(const fs::path& path) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        EXPECT_NE(tif, nullptr);
        uint32_t length = 0;
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
        Raster r = BlankRaster(int(length));
        for (uint32_t y = 0; y < length; ++y) {
            // A line libtiff cannot read ends the page there, and the raster shrinks to the rows
            // already read, so a comparison of row counts shows the loss.
            if (TIFFReadScanline(tif, r.Row(int(y)), y, 0) < 0) {
                r.rows = int(y);
                r.bits.resize(size_t(y) * 216);
                break;
            }
        }
        TIFFClose(tif);
        return r;
    }
    TempFolder folder_;
    Raster page_;
    fs::path pbm_;
};

TEST_F(ReferencePagesTest, PbmtoG3PagesInAKxfDocument) {
    fs::path g3 = folder_ / "page.g3";
    Make("pbmtog3 -reversebits " + Quote(pbm_) + " > " + Quote(g3));
    fs::path kxf = folder_ / "page.kxf";
    WriteFile(kxf, MakeKxf({{ReadFile(g3), 0}}));
    Decoded d = DecodeFile(kxf);
    EXPECT_EQ(d.Rows(), 500);
    EXPECT_EQ(d.BadLines(), 0);
    EXPECT_TRUE(d.AsRaster() == page_);
}

TEST_F(ReferencePagesTest, LibtiffGroup3PagesOfBothBitOrders) {
    TIFFSetWarningHandler(nullptr);
    fs::path plain = folder_ / "plain.tif";
    Make("pnmtotiff -none " + Quote(pbm_) + " > " + Quote(plain));
    struct Case { std::string name; std::string command; };
    const Case cases[] = {
        {"tiffcp-msb.tif", "tiffcp -c g3:1d -f msb2lsb -r 9999 " + Quote(plain) + " "},
        {"tiffcp-lsb.tif", "tiffcp -c g3:1d:fill -f lsb2msb -r 9999 " + Quote(plain) + " "},
        {"tiffcp-strips.tif", "tiffcp -c g3:1d -f lsb2msb -r 64 " + Quote(plain) + " "},
        {"pnmtotiff.tif", "pnmtotiff -g3 -msb2lsb " + Quote(pbm_) + " > "},
    };
    // Each command ends either with a space or with a redirection, so adding the quoted path
    // completes both kinds. The strip case has 64 rows to a strip, so the 500 rows lie in eight
    // strips that must decode as one page.
    for (const Case& c : cases) {
        fs::path path = folder_ / c.name;
        Make(c.command + Quote(path));
        Raster reference = LibtiffPixels(path);
        ASSERT_EQ(reference.rows, 500) << c.name;
        Decoded d = DecodeFile(path);
        EXPECT_EQ(d.Rows(), 500) << c.name;
        EXPECT_TRUE(d.AsRaster() == reference) << c.name;
    }
}

TEST_F(ReferencePagesTest, Fax2tiffPage) {
    fs::path g3 = folder_ / "page.g3", path = folder_ / "fax2tiff.tif";
    // pbmtog3 without -reversebits writes the most significant bit first, and -M tells fax2tiff to
    // read it that way.
    Make("pbmtog3 " + Quote(pbm_) + " > " + Quote(g3) + " && fax2tiff -M -o " + Quote(path) + " " + Quote(g3));
    TIFFSetWarningHandler(nullptr);
    Raster reference = LibtiffPixels(path);
    // fax2tiff keeps the empty lines of the return to control as white rows at the end.
    ASSERT_GE(reference.rows, 500);
    Decoded d = DecodeFile(path);
    EXPECT_EQ(d.Rows(), reference.rows);
    EXPECT_TRUE(d.AsRaster() == reference);
}

TEST_F(ReferencePagesTest, LinesWithoutEolInARecFile) {
    // Compression 2: every line's codes from a byte boundary, no EOLs.
    std::vector<uint8_t> data;
    for (int y = 0; y < page_.rows; ++y) {
        std::vector<int> runs;
        bool black = false;
        int run = 0;
        for (int x = 0; x < kWidth; ++x, ++run) {
            // The list must begin with a white run. If the first pixel is black, run is still 0
            // here, so a white run of 0 is pushed first. The last run is pushed after the loop,
            // because no colour change ends it.
            if (page_.Pixel(y, x) != black) {
                runs.push_back(run);
                run = 0;
                black = !black;
            }
        }
        runs.push_back(run);
        // Without EOLs a line end is known only from its runs adding up to 1728, after which the
        // next line starts at the next byte.
        std::vector<uint8_t> line = T4Bits().Runs(runs).Align().Bytes();
        data.insert(data.end(), line.begin(), line.end());
    }
    std::vector<uint8_t> file = MakeFaxTiff({{data, 500}});
    // The header made for a Group 3 file is changed in place, so the same bytes serve as the .rec
    // file and as the .tif that libtiff reads first to prove the fixture.
    reinterpret_cast<FaxTiffHeader*>(file.data())->firstPage.entries[kFaxTiffCompression].value = 2;
    fs::path rec = folder_ / "page.rec", tif = folder_ / "page-rle.tif";
    WriteFile(rec, file);
    WriteFile(tif, file);
    TIFFSetWarningHandler(nullptr);
    ASSERT_TRUE(LibtiffPixels(tif) == page_) << "libtiff reads the fixture as the page";
    Decoded d = DecodeFile(rec);
    EXPECT_EQ(d.Rows(), 500);
    EXPECT_TRUE(d.AsRaster() == page_);
}


// The decoders paint their rows through the painter: runs short and long, across and ending on
// word boundaries and at a width that is no whole word, and pixels written between its runs, come
// out as the plain painter sets them.
TEST(RowPainter, PaintsWhatSetBlackPaintsAndKeepsPixelsWrittenBetweenRuns) {
    constexpr int kWidth = 2592;
    // 2592 pixels are 40.5 words of 64 bits, so the last word is only half used. The 8 spare bytes
    // are part of the comparison and must stay zero.
    constexpr size_t kBytes = kWidth / 8 + 8;
    std::mt19937 rng(11);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<uint8_t> painted(kBytes, 0), expected(kBytes, 0);
        t4::RowPainter painter(painted.data());
        // The three limits give runs of at most 2, 69 and 699 pixels: many within one word, some
        // across a boundary, and some over several words. Runs of 0 occur as well and must paint
        // nothing.
        const int maxRun = trial % 3 == 0 ? 3 : trial % 3 == 1 ? 70 : 700;
        int pos = int(rng() % 5);
        while (pos < kWidth) {
            const int run = std::min(int(rng() % maxRun), kWidth - pos);
            painter.Black(pos, run);
            t4::SetBlack(expected.data(), pos, run);
            pos += run;
            if (rng() % 7 == 0 && pos < kWidth) {
                // Another writer's pixel, as the MR decoder copies the reference row's.
                painter.Release();
                // This pixel directly follows the run just painted and can share its word, so it
                // would be lost if the painter later wrote that word from an older copy. Release()
                // has to come before the direct write.
                painted[size_t(pos / 8)] |= uint8_t(0x80 >> (pos % 8));
                expected[size_t(pos / 8)] |= uint8_t(0x80 >> (pos % 8));
                pos += 1;
            }
            pos += int(rng() % maxRun);
        }
        // The rows are compared only after Finish(), when the painter has no more pixels to write.
        painter.Finish();
        ASSERT_EQ(painted, expected) << "trial " << trial;
    }
}

}  // namespace
}  // namespace kxcore32::testing
