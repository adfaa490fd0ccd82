// Two-dimensional (MR) page rows: the engine's coder checked with libtiff's and spandsp's
// decoders, and the engine's MR row decoder checked on spandsp's own MR coding.
#include "kxdrv32/fax/page_row_coder.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <random>
#include <string>
#include <vector>

#include "kxdrv32/fax/page_data_end.h"
#include "kxdrv32/fax/t4_row_decoder.h"
#include "kxdrv32/fax/tests/page_fixtures.h"

namespace fax {
namespace {

using namespace fax::testing;
using kxcore32::testing::AlternatingRaster;
using kxcore32::testing::BlankRaster;
using kxcore32::testing::TempFolder;
using kxcore32::testing::TextRaster;

// Rows of random speckle that drift a few pixels from row to row: vertical, pass and horizontal
// modes all occur.
Raster DriftingRaster(int rows) {
    // The fixed seed gives the same rows on every run, so a failure can be repeated.
    Raster r = BlankRaster(rows);
    std::mt19937 rng(11);
    std::vector<int> edges;
    for (int x = 5; x < 1700; x += 3 + int(rng() % 40)) edges.push_back(x);
    for (int y = 0; y < rows; ++y) {
        // Edges are taken in pairs, black from the first up to but not including the second. With
        // edges 5, 20, 31 and 50, pixels 5 to 19 and 31 to 49 are black; with an odd number of
        // edges the last is left out.
        for (size_t i = 0; i + 1 < edges.size(); i += 2) {
            for (int x = edges[i]; x < edges[i + 1]; ++x) r.Set(y, x);
        }
        // An edge moves by -4 to +4 pixels. Edges can start as little as 3 pixels apart and so
        // cross, which is why they are sorted again before the next row pairs them; two that meet
        // make an empty run.
        for (int& e : edges) e = std::clamp(e + int(rng() % 9) - 4, 0, 1727);
        std::sort(edges.begin(), edges.end());
    }
    return r;
}

Raster MixedRaster() {
    Raster r = TextRaster(120);
    const Raster alternating = AlternatingRaster(6, true);
    // Rows 40 to 45 of the text are replaced, so the coder goes from text to one-pixel runs and
    // back with its reference row changing just as sharply.
    for (int y = 0; y < 6; ++y) std::memcpy(r.Row(40 + y), alternating.Row(y), kRowBytes);
    std::memset(r.Row(60), 0xFF, kRowBytes);  // a black row between white ones
    return r;
}

// The rows coded MR as a session sends them: the first EOL, the lines, the return to control.
Bytes CodeMrPage(const Raster& raster, int k, int minBits) {
    PageRowCoder coder(true, k);
    // Bits go out lowest first, so 0x00 0x80 is fifteen zeros and a one: an EOL with four fill
    // zeros before it. It ends on a byte boundary, and the first row's tag bit comes next.
    Bytes page = {0x00, 0x80};
    uint8_t coded[kMaxCodedRowBytes];
    for (int y = 0; y < raster.rows; ++y) {
        // The call passes no reference row, so the coder has to remember the row before. One coder
        // must therefore be given the page's rows in order.
        uint8_t* end = coder.Code(const_cast<Raster&>(raster).Row(y), coded, minBits);
        page.insert(page.end(), coded, end);
    }
    const std::span<const uint8_t> rtc = ReturnToControl(true);
    page.insert(page.end(), rtc.begin(), rtc.end());
    return page;
}

// Hands over the whole buffer at the first refill and reports the end at the next; empty data ends
// at once. It keeps a reference, so the bytes must outlive it and stay unchanged while a decoder
// reads.
class MemoryInput : public CodedInput {
public:
    explicit MemoryInput(const Bytes& data) : data_(data) {}
    int Refill(const uint8_t** data, size_t* size) override {
        if (given_ || data_.empty()) return kInputEnded;
        given_ = true;
        *data = data_.data();
        *size = data_.size();
        return 0;
    }

private:
    const Bytes& data_;
    bool given_ = false;
};

// The name labels failures and also selects the cases left out of the one-dimensional strip test,
// so a renamed source must be renamed there too.
struct Source {
    const char* name;
    Raster raster;
};

std::vector<Source> Sources() {
    return {{"white", BlankRaster(12)},
            {"alternating from white", AlternatingRaster(8, false)},
            {"alternating from black", AlternatingRaster(8, true)},
            {"text with a black row", MixedRaster()},
            {"drifting edges", DriftingRaster(200)}};
}

TEST(MrRows, CodedPagesDecodeToTheSourcePixelsInLibtiffAndSpandsp) {
    TempFolder folder;
    for (const Source& source : Sources()) {
        for (int k : {2, 4}) {
            for (int minBits : {0, 552}) {
                SCOPED_TRACE(std::string(source.name) + ", k " + std::to_string(k) + ", min " + std::to_string(minBits));
                const Bytes page = CodeMrPage(source.raster, k, minBits);
                EXPECT_TRUE(LibtiffDecode(folder / "mr.tif", page, source.raster.rows, true) == source.raster);
                EXPECT_TRUE(SpandspDecode(folder / "spandsp.tif", page, true) == source.raster);
                const std::vector<int> lengths = LineLengths(page);
                // The return to control may add lengths after those of the rows, so the count is a
                // lower bound.
                ASSERT_GE(lengths.size(), size_t(source.raster.rows));
                // A line's length takes in its 12-bit EOL: a minimum of 552 must give at least 564
                // bits, and a minimum of 0 at least 12.
                for (int y = 0; y < source.raster.rows; ++y) ASSERT_GE(lengths[size_t(y)], minBits + 12) << "row " << y;
            }
        }
    }
}

// The decoder as strip readers use it, on pages in memory: every row libtiff codes, one- and
// two-dimensionally, comes out as libtiff's own decoder reads it.
TEST(MrRows, TheRowDecoderReadsLibtiffsStripsToLibtiffsRows) {
    TempFolder folder;
    std::vector<Source> sources = Sources();
    sources.push_back({"text", TextRaster(300)});
    sources.push_back({"dense noise", kxcore32::testing::RandomRaster(60, 3, 50)});
    sources.push_back({"sparse noise", kxcore32::testing::RandomRaster(60, 4, 8)});
    for (const Source& source : sources) {
        for (bool twoDimensional : {false, true}) {
            // libtiff's one-dimensional decoder cannot hold a row that starts black and toggles at
            // every pixel.
            const std::string name = source.name;
            if (!twoDimensional && (name == "alternating from black" || name == "text with a black row")) continue;
            SCOPED_TRACE(std::string(source.name) + (twoDimensional ? ", MR" : ", MH"));
            const Bytes strip = LibtiffCode(folder / "coded.tif", source.raster, twoDimensional);
            const Raster expected = LibtiffDecode(folder / "read.tif", strip, source.raster.rows, twoDimensional);
            MemoryInput input(strip);
            // One decoder reads the whole strip, because its place in the data and, for MR, the
            // reference row carry over from row to row.
            T4RowDecoder decoder(input, kRowPixels);
            uint8_t row[kRowBufferBytes];
            for (int y = 0; y < source.raster.rows; ++y) {
                ASSERT_TRUE(decoder.DecodeTiffRow(row, twoDimensional)) << "row " << y;
                // The row buffer has its own size constant, so just the kRowBytes of pixels are
                // compared. Stopping at the first difference avoids a run of failures from rows
                // coded against a wrong one.
                ASSERT_EQ(std::memcmp(row, expected.Row(y), kRowBytes), 0) << "row " << y;
            }
        }
    }
}

TEST(MrRows, TwoDimensionalCodingIsShorterThanOneDimensionalForText) {
    const Raster text = TextRaster(400);
    PageRowCoder mh(false, 1), mr(true, 4);
    uint8_t coded[kMaxCodedRowBytes];
    size_t mhBytes = 0, mrBytes = 0;
    for (int y = 0; y < text.rows; ++y) {
        // Code returns the end of what it wrote, so the distance from the buffer's start is the
        // line's size. The minimum of 0 keeps padding from hiding the difference between the
        // codings.
        mhBytes += size_t(mh.Code(const_cast<Raster&>(text).Row(y), coded, 0) - coded);
        mrBytes += size_t(mr.Code(const_cast<Raster&>(text).Row(y), coded, 0) - coded);
    }
    // MR must take less than 80% of the MH size, in whole numbers: for 10000 MH bytes, 7999 passes
    // and 8000 fails.
    EXPECT_LT(mrBytes * 10, mhBytes * 8) << "MR " << mrBytes << " bytes, MH " << mhBytes;
}

// The page uncompressed (libtiff's one-dimensional decoder cannot hold a row of 1729 runs), for
// spandsp's coder to read.
void WriteRasterTiff(const std::string& path, const Raster& raster) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1728);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, raster.rows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // A set bit is black in the raster, which is what min-is-white means, so rows are written
    // without inversion.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 196.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, raster.rows);
    for (int y = 0; y < raster.rows; ++y) TIFFWriteScanline(tif, const_cast<Raster&>(raster).Row(y), uint32_t(y), 0);
    TIFFClose(tif);
}

TEST(MrRows, TheRowDecoderReadsSpandspsTwoDimensionalPagesToTheSourcePixels) {
    TempFolder folder;
    for (const Source& source : Sources()) {
        SCOPED_TRACE(source.name);
        const std::string tiff = (folder / "source.tif").string();
        WriteRasterTiff(tiff, source.raster);
        // The two -1 arguments set no first or last page.
        t4_tx_state_t* t4 = t4_tx_init(nullptr, tiff.c_str(), -1, -1);
        ASSERT_NE(t4, nullptr);
        t4_tx_set_tx_encoding(t4, T4_COMPRESSION_ITU_T4_2D);
        t4_tx_set_min_bits_per_row(t4, 0);
        t4_tx_start_page(t4);
        // A single call fetches the page, so the buffer must hold all of it. The tallest source
        // has 200 rows, far below this 1 MiB even when coded badly.
        Bytes coded(1 << 20);
        const int length = t4_tx_get_chunk(t4, coded.data(), int(coded.size()));
        t4_tx_end_page(t4);
        t4_tx_free(t4);
        // Checked after the coder is freed, so a failure here doesn't leak it.
        ASSERT_GT(length, 0);
        coded.resize(size_t(length));

        MemoryInput input(coded);
        T4RowDecoder decoder(input, kRowPixels);
        // The page opens with an EOL that belongs to no row; it must be consumed before the first
        // DecodeMrRow.
        ASSERT_TRUE(decoder.SyncFirstEol());
        Raster decoded = BlankRaster(0);
        uint8_t row[kRowBufferBytes];
        int emptyRows = 0;
        for (;;) {
            const MhRowEnd end = decoder.DecodeMrRow(row);
            if (end == MhRowEnd::kStopped) break;
            // Consecutive EOLs read as empty rows. They are counted, not stored, and a complete
            // row after one fails the test, since nothing but the return to control may produce
            // them.
            if (end == MhRowEnd::kEmptyExact || end == MhRowEnd::kEmptyOther) {
                ++emptyRows;
                continue;
            }
            ASSERT_EQ(end, MhRowEnd::kComplete) << "row " << decoded.rows;
            ASSERT_EQ(emptyRows, 0) << "rows after the return to control";
            decoded.bits.insert(decoded.bits.end(), row, row + kRowBytes);
            ++decoded.rows;
        }
        EXPECT_EQ(decoded.rows, source.raster.rows);
        // The smaller count keeps both rasters in range when the check above has already failed.
        for (int y = 0; y < std::min(decoded.rows, source.raster.rows); ++y) {
            EXPECT_EQ(std::memcmp(decoded.Row(y), const_cast<Raster&>(source.raster).Row(y), kRowBytes), 0) << "row " << y;
        }
        // Six EOLs in a row enclose five empty rows.
        EXPECT_GE(emptyRows, 5) << "the return to control";
    }
}

TEST(MrRows, ADamagedRowIsBadAndTheNextOneDimensionalRowDecodesAgain) {
    const Raster text = TextRaster(12);
    // Row 1 (two-dimensional) gets a code no row holds: seven zeros and a one where its modes
    // begin; row 4 is coded one-dimensionally and needs no reference.
    PageRowCoder coder(true, 4);
    Bytes damaged = {0x00, 0x80};
    uint8_t coded[kMaxCodedRowBytes];
    for (int y = 0; y < text.rows; ++y) {
        uint8_t* end = coder.Code(const_cast<Raster&>(text).Row(y), coded, 0);
        if (y == 1) {
            // The lowest bit goes first and is the row's tag, so the mask keeps the row marked
            // two-dimensional and clears the seven bits after it. The next byte's 0x01 then
            // supplies the one. The coder's own state is untouched, so later rows are coded from
            // the true pixels.
            coded[0] &= 0x01;
            coded[1] = 0x01;
        }
        damaged.insert(damaged.end(), coded, end);
    }
    MemoryInput input(damaged);
    T4RowDecoder decoder(input, kRowPixels);
    ASSERT_TRUE(decoder.SyncFirstEol());
    uint8_t row[kRowBufferBytes];
    std::vector<MhRowEnd> ends;
    for (int y = 0; y < text.rows; ++y) {
        const MhRowEnd end = decoder.DecodeMrRow(row);
        ends.push_back(end);
        // Rows 2 and 3 may build on the damaged row, so their pixels aren't checked. From row 4 a
        // row reported complete must match the source.
        if (y >= 4 && end == MhRowEnd::kComplete) {
            EXPECT_EQ(std::memcmp(row, const_cast<Raster&>(text).Row(y), kRowBytes), 0) << "row " << y;
        }
    }
    EXPECT_EQ(ends[0], MhRowEnd::kComplete);
    // Any result but complete will do, as the kind of error is not part of this test.
    EXPECT_NE(ends[1], MhRowEnd::kComplete);
    EXPECT_EQ(ends[4], MhRowEnd::kComplete);
}

}  // namespace
}  // namespace fax
