/*
 * Checks the line coder cod1 in two ways: against code strings and sizes worked out by hand, and
 * against netpbm and libtiff, which must decode whole coded pages to the source pixels. The exact
 * tests go through Code(), which runs one line into a marked buffer, and PackBits(), which turns a
 * readable bit string into the bytes to expect. The reference tests share one set of pages, wrap
 * the coded data as a raw G3 file or a TIFF, and compare the decoded raster with the source.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>

#include "kxcore32/documents/t4_coder.h"
#include "kxcore32/documents/tests/fax_fixtures.h"

namespace kxcore32::testing {
namespace {

// Bits written as a T.4 code string ("0101..."), packed least significant bit first.
std::vector<uint8_t> PackBits(const std::string& bits) {
    // The first character goes to bit 0 of the first byte, so "010" packs to 0x02. Bits left over
    // in the last byte stay 0.
    std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] == '1') out[i / 8] |= uint8_t(1 << (i % 8));
    }
    return out;
}

std::vector<uint8_t> Code(const uint8_t* line, int byteCount, int minBits = 0) {
    uint8_t out[1100];
    // The marker value shows whether the byte at the returned end was touched. The buffer must
    // stay longer than the longest coded line, or the check itself would read outside it.
    std::memset(out, 0xEE, sizeof out);
    uint8_t* end = cod1(line, byteCount, out, minBits);
    EXPECT_EQ(out[end - out], 0xEE) << "cod1 wrote past the address it returned";
    return std::vector<uint8_t>(out, end);
}

// Bits of the coded line before its EOL and the EOL's fill (the position of the last 1 bit before
// the final twelve).
int DataBits(const std::vector<uint8_t>& coded) {
    // Zeros that belong to the last code cannot be told from fill, so the result can be lower than
    // the true code length. It is 0 when no bit is set before the EOL.
    int total = int(coded.size()) * 8 - 12;
    for (int i = total - 1; i >= 0; --i) {
        if (coded[i / 8] & (1 << (i % 8))) return i + 1;
    }
    return 0;
}

TEST(Cod1, AllWhiteLineIsMakeUp1728TerminatingZeroAndAnAlignedEol) {
    uint8_t white[216] = {};
    // 9 + 8 code bits make 17; with the 12 of the EOL that is 29, so 3 fill bits bring it to 32
    // bits, or 4 bytes. The EOL's final 1 then lands in bit 7 of the last byte, 0x80.
    EXPECT_EQ(Code(white, 216), PackBits("010011011" "00110101" "000" "000000000001"));
    EXPECT_EQ(Code(white, 216).back(), 0x80);
}

TEST(Cod1, LineStartingBlackBeginsWithWhiteRunOfZero) {
    uint8_t line[216] = {0x80};
    // white 0, black 1, white 1727 (make-up 1664 + terminating 63), EOL.
    std::string bits = "00110101" "010" "011000" "00110100";
    // The codes take 8 + 3 + 6 + 8 = 25 bits. 25 + 12 leaves 5 over a whole byte, so 3 zeros go
    // before the EOL and the line takes 5 bytes.
    bits += std::string((8 - (bits.size() + 12) % 8) % 8, '0') + "000000000001";
    EXPECT_EQ(Code(line, 216), PackBits(bits));
}

TEST(Cod1, BytesAfterTheCountAreWhite) {
    Raster text = TextRaster(400);
    for (int y = 0; y < text.rows; y += 7) {
        uint8_t padded[216] = {};
        std::memcpy(padded, text.Row(y), 100);
        EXPECT_EQ(Code(text.Row(y), 100), Code(padded, 216)) << "row " << y;
        EXPECT_EQ(Code(text.Row(y), 300), Code(text.Row(y), 216)) << "counts above 216 are 216";
    }
}

TEST(Cod1, MinimumBitsAreFilledBeforeTheEolAndCappedAt1344) {
    uint8_t white[216] = {};
    struct Case { int minBits; size_t bytes; };
    // The all-white line has 17 code bits. 468 and 564 are 40 ms at 12000 and 14400 bit/s less the
    // EOL: whole, not cut.
    const Case cases[] = {{0, 4},    {17, 4},   {20, 4},    {21, 5},    {100, 14},
                          {400, 52}, {468, 60}, {564, 72},  {1344, 170}, {5000, 170}};
    for (const Case& c : cases) {
        std::vector<uint8_t> coded = Code(white, 216, c.minBits);
        // The size is the larger of 17 and the capped minimum, plus 12, rounded up to whole bytes.
        // A minimum of 20 gives 32 bits and 4 bytes, 21 gives 33 bits and 5 bytes, and 1344 gives
        // 1356 bits and 170 bytes.
        EXPECT_EQ(coded.size(), c.bytes) << c.minBits;
        EXPECT_GE(int(coded.size()) * 8 - 12, std::min(c.minBits, t4::kCod1MaxMinBits)) << c.minBits;
        EXPECT_EQ(coded.back(), 0x80) << c.minBits;
    }
    EXPECT_EQ(Code(white, 216, 5000), Code(white, 216, t4::kCod1MaxMinBits));
}

TEST(Cod1, EveryLineEndsWithAnEolWhoseLastBitIsTheTopBitOfTheLastByte) {
    Raster rows = RandomRaster(200, 11, 30);
    for (int y = 0; y < rows.rows; ++y) {
        for (int minBits : {0, 96, 333}) {
            std::vector<uint8_t> coded = Code(rows.Row(y), 216, minBits);
            ASSERT_GE(coded.size(), 2u);
            EXPECT_EQ(coded.back() & 0x80, 0x80);
            // The eleven bits before that final 1 are zero.
            uint32_t tail = uint32_t(coded[coded.size() - 2]) | (uint32_t(coded.back()) << 8);
            // In tail the last byte is the high one, so bit 15 is the EOL's 1 and bits 4 to 14 are
            // its eleven zeros.
            EXPECT_EQ(tail & 0x7FF0, 0u) << "row " << y;
            EXPECT_GE(DataBits(coded), 0);
        }
    }
}

TEST(Cod1, LongestLineFitsTheDocumentedBound) {
    Raster startBlack = AlternatingRaster(1, true);
    Raster startWhite = AlternatingRaster(1, false);
    // A white and a black run of 1 take 6 + 3 bits, so 864 pairs take 7776. With the EOL that is
    // 7788 bits, filled to 974 bytes. Starting black adds the 8-bit white run of 0 and needs 975.
    EXPECT_EQ(Code(startBlack.Row(0), 216).size(), size_t(t4::kCod1MaxLineBytes));
    EXPECT_EQ(Code(startWhite.Row(0), 216).size(), 974u);
}

// The pages every reference check codes.
std::vector<std::pair<std::string, Raster>> ReferencePages(bool startBlackAlternating = true) {
    std::vector<std::pair<std::string, Raster>> pages;
    pages.emplace_back("text", TextRaster(600));
    pages.emplace_back("random", RandomRaster(60, 3, 50));
    pages.emplace_back("sparse", RandomRaster(60, 5, 3));
    pages.emplace_back("white", BlankRaster(20));
    // Each solid black line is a white run of 0 and then one black run over the full width, while
    // the page after it has a run of a single pixel that ends exactly at the line end.
    Raster black = BlankRaster(20);
    std::fill(black.bits.begin(), black.bits.end(), 0xFF);
    pages.emplace_back("black", black);
    Raster lastPixel = BlankRaster(10);
    for (int y = 0; y < 10; ++y) lastPixel.Set(y, 1727);
    pages.emplace_back("pixel1727", lastPixel);
    pages.emplace_back("alternating", AlternatingRaster(10, startBlackAlternating));
    return pages;
}

TEST(Cod1, PagesDecodeWithNetpbmToTheSourcePixels) {
    TempFolder folder;
    for (const auto& [name, raster] : ReferencePages()) {
        for (int minBits : {0, 400}) {
            fs::path g3 = folder / (name + ".g3"), pbm = folder / (name + ".pbm");
            WriteFile(g3, CodePage(raster, true, minBits));
            std::string log;
            // The coder packs from the least significant bit, so g3topbm has to be told to reverse
            // the bits. With a minimum of 400 the reader must also skip the fill before each EOL.
            ASSERT_EQ(RunTool("g3topbm -reversebits " + Quote(g3) + " > " + Quote(pbm), &log), 0) << log;
            int width = 0;
            Raster decoded = ReadPbm(pbm, &width);
            EXPECT_EQ(width, kWidth) << name;
            EXPECT_TRUE(decoded == raster) << name << " minBits " << minBits;
        }
    }
}

TEST(Cod1, PagesWrappedAsTiffDecodeWithLibtiffToTheSourcePixels) {
    TempFolder folder;
    TIFFSetWarningHandler(nullptr);
    // libtiff's run buffer holds one run too few for 1728 alternating pixels that start black
    // (1729 runs with the white run of 0), so its alternating page starts white.
    for (const auto& [name, raster] : ReferencePages(false)) {
        fs::path path = folder / (name + ".tif");
        WriteFile(path, MakeFaxTiff({TiffPage{CodePage(raster), uint32_t(raster.rows), true}}));
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr) << name;
        Raster decoded = BlankRaster(raster.rows);
        for (int y = 0; y < raster.rows; ++y) {
            ASSERT_EQ(TIFFReadScanline(tif, decoded.Row(y), uint32_t(y), 0), 1) << name << " row " << y;
        }
        TIFFClose(tif);
        EXPECT_TRUE(decoded == raster) << name;
        std::string log;
        EXPECT_EQ(RunTool("tiffinfo -D " + Quote(path) + " > /dev/null", &log), 0) << log;
        // This matches both "Error" and "error", so a message printed by a tool that still exits
        // with 0 fails the test too.
        EXPECT_EQ(log.find("rror"), std::string::npos) << log;
        EXPECT_EQ(RunTool("tiffcp -c none " + Quote(path) + " " + Quote(folder / (name + "-copy.tif")), &log), 0)
            << log;
        EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    }
}

}  // namespace
}  // namespace kxcore32::testing
