/*
 * Joins fax, TIFF and PDF documents through GlueColorFaxs and checks what comes out. Source files
 * are made in a temporary folder, Glue runs the join, and the result is read back by the tiffinfo
 * tool, by libtiff and by the library's own page readers, so that a fault shared by the library's
 * writer and reader would still show. A join that works returns the document's page count shifted
 * left by 16; one that fails leaves a negative 16-bit code in the low half. The output path
 * matters: a new path makes a document, while an existing one is appended to.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include "kxcore32/tiffpdf/tests/pdf_fixtures.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32::testing {
namespace {

// Source pages are built as Raster objects or TIFF layouts that the tests keep, so the joined
// pages can be compared with the pictures they came from.
class DocumentJoiningTest : public ::testing::Test {
protected:
    // Codes the rasters one by one and writes them as a single KXF file, returning its path for
    // Glue. The row count is narrowed to int16_t, so a raster must stay within 32767 rows. With
    // `fine` false the pages are of normal resolution, which tiffinfo later shows as 204 by 98.
    std::string Kxf(const std::string& name, const std::vector<Raster>& pages, bool fine = true) {
        std::vector<KxfPage> coded;
        for (const Raster& r : pages) coded.push_back({CodePage(r), int16_t(r.rows)});
        fs::path path = folder_ / name;
        WriteFile(path, MakeKxf(coded, fine));
        return path.string();
    }
    // Returns the packed result untouched: 3 << 16 for a document that now has three pages. `tags`
    // matters to the test that makes a cover template, which passes GLUE_COVER_TAGS along with it.
    int32_t Glue(const std::string& out, const std::vector<std::string>& inputs, int32_t flags,
                 const CoverTagBlock* tags = nullptr) {
        // The list borrows the character data of `inputs`, so those strings must stay alive and
        // unchanged until the call returns.
        std::vector<const char*> list;
        for (const std::string& s : inputs) list.push_back(s.c_str());
        // The list is passed without a count; the null pointer marks its end.
        list.push_back(nullptr);
        return GlueColorFaxs(out.c_str(), list.data(), "joined", nullptr, nullptr, nullptr, 0, flags, tags);
    }
    // Only the tool's text is kept. If it yields none, the counts below come out as 0 and the
    // expectations on them fail, so a tool that did not run cannot pass for a good document.
    std::string Info(const std::string& path) {
        std::string out;
        RunTool("tiffinfo " + Quote(path), &out);
        return out;
    }
    // The search resumes one character after the last match, so overlapping matches count too:
    // "aa" is found twice in "aaa". The labels searched for here cannot overlap themselves.
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // The 1-bit page libtiff decodes, as a raster (1 = black).
    static Raster Decoded(const std::string& path, int page) {
        // Pages count from 1 here, unlike libtiff's directory numbers and the page numbers
        // tiffinfo prints, which count from 0.
        TiffPixels p = ReadTiff(path, page);
        Raster r = BlankRaster(int(p.height));
        // The copy below takes a fixed 216 bytes a row (1728 / 8), so a page of another width is
        // turned away before it.
        if (p.width != 1728) return Raster{};
        for (uint32_t y = 0; y < p.height; ++y) std::memcpy(r.Row(int(y)), p.Row(y), 216);
        return r;
    }
    // GoogleTest constructs the fixture anew for each test, and this folder with it. Names such as
    // out.tif and job.tif recur between tests, and a left-over file would be appended to instead
    // of made.
    TempFolder folder_;
};

TEST_F(DocumentJoiningTest, CoverTemplateAndTwoPagesMakeThreeWithTheCoverTags) {
    const std::vector<Raster> pages = {TextRaster(300, 1), TextRaster(320, 2)};
    std::string doc = Kxf("doc.kxf", pages);
    std::string coverSource = Kxf("cover.kxf", {TextRaster(280, 3)});
    // A cover template of one page with three records: a 600-character field cut 255/255/90.
    std::vector<uint8_t> block(COVER_TAG_BLOCK_BYTES(3), 0);
    // The records follow the count in one block whose size depends on their number, hence a byte
    // buffer sized by the macro and viewed as the struct.
    auto* tags = reinterpret_cast<CoverTagBlock*>(block.data());
    tags->count = 3;
    for (int i = 0; i < 3; ++i) {
        tags->records[i].kind = kCoverMemo;
        // Set on the first two records and clear on the third: the flag says that the field goes
        // on in the next record.
        tags->records[i].continuation = i < 2;
        // A different letter for each record shows up any swap in their order. The buffer starts
        // zeroed, so the 90 letters of the last one are followed by a 0 byte.
        std::memset(tags->records[i].text, 'a' + i, i < 2 ? 255 : 90);
    }
    std::string cover = (folder_ / "cover.kxc").string();
    ASSERT_EQ(Glue(cover, {coverSource}, GLUE_COVER_TAGS, tags), 1 << 16);
    std::string out = (folder_ / "out.tif").string();
    // The cover comes first in the list and becomes page 1; the two document pages become pages 2
    // and 3.
    ASSERT_EQ(Glue(out, {cover, doc}, 0), 3 << 16);
    std::string info = Info(out);
    EXPECT_EQ(Count(info, "TIFF Directory"), 3) << info;
    EXPECT_EQ(Count(info, "Page Number: "), 3);
    // The index counts from 0 and the total does not, so 2-3 is the last of three pages.
    EXPECT_NE(info.find("Page Number: 2-3"), std::string::npos) << info;
    EXPECT_NE(info.find("Tag 36000"), std::string::npos) << info;
    std::vector<uint8_t> back(COVER_TAG_BLOCK_BYTES(COVER_TAG_MAX_RECORDS));
    auto* read = reinterpret_cast<CoverTagBlock*>(back.data());
    // The low 16 bits hold the number of records, which is why the calls below mask with 0xFFFF.
    // The whole value expected here is 0x01030003.
    EXPECT_EQ(GetCoverTags(out.c_str(), 1, read), 3 | (3 << 16) | (1 << 24));
    ASSERT_EQ(read->count, 3u);
    EXPECT_EQ(std::string(read->records[2].text), std::string(90, 'c'));
    // Without a block to fill, the call still reports the number of records.
    EXPECT_EQ(GetCoverTags(out.c_str(), 1, nullptr) & 0xFFFF, 3);
    EXPECT_EQ(GetCoverTags(out.c_str(), 2, read) & 0xFFFF, 0);
    EXPECT_TRUE(Decoded(out, 2) == pages[0]);
    EXPECT_TRUE(Decoded(out, 3) == pages[1]);
    EXPECT_EQ(GetCoverTags((folder_ / "doc.kxf").c_str(), 1, nullptr), 0);
}

TEST_F(DocumentJoiningTest, AppendingRewritesEveryPageTotalAndDecodesAsTheSources) {
    const std::vector<Raster> first = {TextRaster(200, 4), RandomRaster(60, 5, 10)};
    const std::vector<Raster> more = {TextRaster(250, 6), TextRaster(180, 7)};
    std::string out = (folder_ / "job.tif").string();
    ASSERT_EQ(Glue(out, {Kxf("a.kxf", first)}, 0), 2 << 16);
    // The same output path again: the result is the total of the whole document, 4, not the 2
    // pages just added.
    ASSERT_EQ(Glue(out, {Kxf("b.kxf", more, false)}, 0), 4 << 16);
    std::string info = Info(out);
    EXPECT_EQ(Count(info, "TIFF Directory"), 4);
    // The first two pages were written with a total of 2, so finding 0-4 and 1-4 proves that their
    // directories were updated as well as the new ones written.
    for (int i = 0; i < 4; ++i) EXPECT_NE(info.find("Page Number: " + std::to_string(i) + "-4"), std::string::npos) << info;
    EXPECT_TRUE(Decoded(out, 1) == first[0]);
    EXPECT_TRUE(Decoded(out, 2) == first[1]);
    // Normal pages keep their own line count and resolution.
    EXPECT_TRUE(Decoded(out, 3) == more[0]);
    EXPECT_NE(info.find("Resolution: 204, 98"), std::string::npos) << info;
    EXPECT_EQ(PACKED_FAX_PAGES(GetFaxInfo(out.c_str())), 4u);
}

TEST_F(DocumentJoiningTest, AppendingKeepsAnOutsideWritersPageCountBlockCurrent) {
    // Two pages whose directories carry tag 32934 in place of PageNumber: the readers take the
    // page count from byte 8 of the block it points at.
    const std::vector<Raster> first = {TextRaster(200, 11), TextRaster(210, 12)};
    std::vector<uint8_t> bytes = MakeFaxTiff({{CodePage(first[0]), 200, true}, {CodePage(first[1]), 210, true}});
    // The block goes at the old end of the file, so its offset is the size before the insert and
    // nothing already written moves.
    const uint32_t blockAt = uint32_t(bytes.size());
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, 0, 0, 2, 0xA0, 0xB0, 0xC0});
    uint32_t ifd;
    // Bytes 4 to 7 of a TIFF header hold the offset of the first directory. It is copied out with
    // memcpy because the bytes need not be aligned for a uint32_t, and it is read in the machine's
    // own byte order.
    std::memcpy(&ifd, &bytes[4], 4);
    while (ifd != 0) {
        const TiffDirEntry entry{32934, TIFF_TYPE_LONG, 1, blockAt};
        // A directory is a 2-byte count followed by 12-byte entries, so entry n starts at ifd + 2
        // + 12 * n. Both directories get the same offset and share one block.
        std::memcpy(&bytes[ifd + 2 + 12 * kFaxTiffPageNumber], &entry, 12);
        // The offset of the next directory follows the last entry; 0 ends the chain and the loop.
        std::memcpy(&ifd, &bytes[ifd + 2 + 12 * FAX_TIFF_ENTRY_COUNT], 4);
    }
    std::string out = (folder_ / "outside.tif").string();
    WriteFile(out, bytes);
    // Confirms before the join that the reader really takes its count from the block; otherwise
    // the check for 4 afterwards would say nothing about it.
    ASSERT_EQ(PACKED_FAX_PAGES(GetFaxInfo(out.c_str())), 2u);
    ASSERT_EQ(Glue(out, {Kxf("more.kxf", {TextRaster(190, 13), TextRaster(180, 14)})}, 0), 4 << 16);
    EXPECT_EQ(PACKED_FAX_PAGES(GetFaxInfo(out.c_str())), 4u);
    EXPECT_EQ(PACKED_FAX_LINES(GetFaxPageInfo(out.c_str(), 4)), 180u);
    // Looking at the old offset also requires that the join left the block where it was, as the
    // directories' entries point there.
    const std::vector<uint8_t> after = ReadFile(out);
    // Only the count byte changes; the rest of the block is the writer's.
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + blockAt + 8, after.begin() + blockAt + 12),
              (std::vector<uint8_t>{4, 0xA0, 0xB0, 0xC0}));
    EXPECT_TRUE(Decoded(out, 2) == first[1]);
}

// A source whose PageNumber totals claim more pages than it has directories: the joined
// document has its two pages, each with the total 2, and its pages decode as the source's.
TEST_F(DocumentJoiningTest, ASourceClaimingMorePagesJoinsItsDirectories) {
    const std::vector<Raster> pages = {TextRaster(200, 21), TextRaster(150, 22)};
    const std::string source = (folder_ / "claims4.tif").string();
    // The last argument is the total claimed in PageNumber: 4, against two directories.
    WriteFile(source, MakeFaxTiff({{CodePage(pages[0]), 200, true}, {CodePage(pages[1]), 150, true}}, true, 4));
    const std::string out = (folder_ / "joined.tif").string();
    ASSERT_EQ(Glue(out, {source}, 0), 2 << 16);
    const std::string info = Info(out);
    EXPECT_EQ(Count(info, "TIFF Directory"), 2);
    // The second page now carries the total 2 in place of the claimed 4.
    EXPECT_NE(info.find("Page Number: 1-2"), std::string::npos) << info;
    EXPECT_TRUE(Decoded(out, 2) == pages[1]);
    HBITMAP third = 0;
    EXPECT_LE(int32_t(HBitmapFaxPageLoad(source.c_str(), &third, 3, 0)), 0) << "the page loader finds no page 3";
    // EXPECT_LE lets the test go on after a failure, so a bitmap that was loaded after all is
    // still freed here.
    if (third) platform::DeleteBitmap(third);
}

TEST_F(DocumentJoiningTest, AFailedJoinLeavesAnExistingDocumentAsItWas) {
    std::string out = (folder_ / "job.tif").string();
    ASSERT_EQ(Glue(out, {Kxf("a.kxf", {TextRaster(200, 8)})}, 0), 1 << 16);
    const std::vector<uint8_t> before = ReadFile(out);
    // The readable input stands before the missing one, so the join fails after it has had a good
    // source to work on; the existing document must still keep its old bytes.
    int32_t result = Glue(out, {Kxf("b.kxf", {TextRaster(200, 9)}), (folder_ / "missing.kxf").string()}, 0);
    // The cast to int16_t brings out the sign of the low half: 0xFFFF is 65535 as an int32_t but
    // -1 as an int16_t.
    EXPECT_LT(int16_t(result & 0xFFFF), 0);
    EXPECT_TRUE(ReadFile(out) == before);
    std::string fresh = (folder_ / "fresh.tif").string();
    EXPECT_LT(int16_t(Glue(fresh, {(folder_ / "missing.kxf").string()}, 0) & 0xFFFF), 0);
    EXPECT_FALSE(fs::exists(fresh));
    // A chain that loops back is refused.
    std::vector<uint8_t> looped = before;
    uint32_t first;
    std::memcpy(&first, &looped[4], 4);
    // Skips the 2-byte count and 16 entries of 12 bytes, 194 bytes in all, to the next-directory
    // offset, and makes the only directory point to itself. The 16 must match the number of
    // entries the join writes for this page.
    std::memcpy(&looped[first + 2 + 16 * 12], &first, 4);
    WriteFile(out, looped);
    EXPECT_EQ(Glue(out, {Kxf("c.kxf", {TextRaster(100, 10)})}, 0), FAX_ERR_OUTSIDE_SUBSET);
    EXPECT_TRUE(ReadFile(out) == looped);
}

TEST_F(DocumentJoiningTest, CopiedColourPagesKeepWidthAndResolutionAndTiledOnesAreReEncoded) {
    TiffPageLayout colour;
    colour.width = 1000;
    colour.height = 300;
    colour.bits = 8;
    colour.samples = 3;
    colour.compression = COMPRESSION_LZW;
    colour.photometric = PHOTOMETRIC_RGB;
    colour.x = colour.y = 300;
    colour.fillOrder = FILLORDER_MSB2LSB;
    fs::path source = folder_ / "colour.tif";
    std::vector<TiffPixels> written = WriteTiff(source, {colour});
    // The same picture in tiles.
    fs::path tiled = folder_ / "tiled.tif";
    {
        TIFF* tif = TIFFOpen(tiled.c_str(), "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1000);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 300);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // Tiles of 256 by 256 need four columns and two rows for 1000 by 300 pixels. The last
        // column holds 232 pixels of picture (1000 - 768) and the lower row 44 lines (300 - 256).
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 256);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 256);
        std::vector<uint8_t> tile(256 * 256 * 3);
        for (uint32_t ty = 0; ty < 300; ty += 256)
            for (uint32_t tx = 0; tx < 1000; tx += 256) {
                // One buffer serves all the tiles; without the clearing, the part of an edge tile
                // outside the picture would keep pixels of the tile before.
                std::fill(tile.begin(), tile.end(), 0);
                for (uint32_t y = 0; y < 256 && ty + y < 300; ++y)
                    for (uint32_t x = 0; x < 256 && tx + x < 1000; ++x)
                        std::memcpy(&tile[(y * 256 + x) * 3], written[0].Row(ty + y) + (tx + x) * 3, 3);
                TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
            }
        TIFFClose(tif);
    }
    std::string out = (folder_ / "out.tif").string();
    ASSERT_EQ(Glue(out, {source.string(), tiled.string()}, 0x20000), 2 << 16);
    std::string info = Info(out);
    EXPECT_EQ(Count(info, "Image Width: 1000 Image Length: 300"), 2) << info;
    EXPECT_EQ(Count(info, "Resolution: 300, 300"), 2) << info;
    TiffPixels copied = ReadTiff(out, 1);
    ASSERT_EQ(copied.width, 1000u);
    EXPECT_EQ(copied.bytes, written[0].bytes);
    // The tiled page came through a bitmap: re-encoded, not tile 0 alone.
    TIFF* tif = TIFFOpen(out.c_str(), "r");
    // libtiff counts directories from 0, so 1 is the second page, the one that came from tiles.
    ASSERT_TRUE(TIFFSetDirectory(tif, 1));
    EXPECT_FALSE(TIFFIsTiled(tif));
    TIFFClose(tif);
    TiffPixels again = ReadTiff(out, 2);
    EXPECT_GT(again.height, 0u);
}

TEST_F(DocumentJoiningTest, AJpegPageHoldingItsOwnTablesJoinsWithItsCodedDataAsItStands) {
    const fs::path source = folder_ / "jpeg.tif";
    {
        TIFF* tif = TIFFOpen(source.c_str(), "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 640);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 200);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        // Lets the strip be handed over as RGB while the file stores YCbCr; libtiff converts. This
        // and the two JPEG settings below belong to the codec, so they can be set only once the
        // compression has been chosen.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        // With 0 the quantization and Huffman tables stay inside the strip's JPEG stream and no
        // separate JPEGTables tag is written, so the strip can be decoded by itself.
        TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 40);
        // As many rows as the image is high makes a single strip, so comparing strip 0 compares
        // the whole page.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 200);
        std::vector<uint8_t> rgb(640 * 200 * 3);
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 / 3);
        ASSERT_GT(TIFFWriteEncodedStrip(tif, 0, rgb.data(), tmsize_t(rgb.size())), 0);
        TIFFClose(tif);
    }
    // Reads the coded bytes of strip 0 without decoding them. A file that does not open or a short
    // read gives an empty vector.
    auto raw = [](const std::string& path) {
        std::vector<uint8_t> data;
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        if (!tif) return data;
        data.resize(size_t(TIFFRawStripSize(tif, 0)));
        if (TIFFReadRawStrip(tif, 0, data.data(), tmsize_t(data.size())) != tmsize_t(data.size())) data.clear();
        TIFFClose(tif);
        return data;
    };
    const std::string out = (folder_ / "out.tif").string();
    ASSERT_EQ(Glue(out, {source.string()}, 0), 1 << 16);
    // A JPEG coder has no predictor: that is no reason to code the page again.
    const std::vector<uint8_t> before = raw(source.string()), after = raw(out);
    // Two failed reads would give two empty vectors, which compare equal; this rules that out.
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(after == before) << before.size() << " bytes became " << after.size();
}

TEST_F(DocumentJoiningTest, OtherWritersFaxPagesJoinAsTheyDecodeWhateverTheirCodingAndBitOrder) {
    struct Case {
        const char* name;
        uint16_t compression;
        uint32_t t4Options;
        uint16_t fillOrder;
    };
    const Case cases[] = {
        {"g3-1d-msb", COMPRESSION_CCITTFAX3, 0, FILLORDER_MSB2LSB},
        {"g3-2d-msb", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, FILLORDER_MSB2LSB},
        {"g3-2d-lsb", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, FILLORDER_LSB2MSB},
        {"g4-msb", COMPRESSION_CCITTFAX4, 0, FILLORDER_MSB2LSB},
    };
    std::vector<std::string> inputs;
    std::vector<TiffPixels> sources;
    for (const Case& c : cases) {
        TiffPageLayout layout;
        layout.height = 150;
        layout.compression = c.compression;
        layout.t4Options = c.t4Options;
        layout.fillOrder = c.fillOrder;
        fs::path path = folder_ / (std::string(c.name) + ".tif");
        sources.push_back(WriteTiff(path, {layout})[0]);
        inputs.push_back(path.string());
    }
    std::string out = (folder_ / "copied.tif").string();
    ASSERT_EQ(Glue(out, inputs, 0), int32_t(std::size(cases)) << 16);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Inputs are joined in list order, so case i is page i + 1 of the output.
        TiffPixels back = ReadTiff(out, int(i) + 1);
        EXPECT_EQ(back.height, sources[i].height) << cases[i].name;
        // Compares decoded pixels, not coded bytes, so the joined page is free to use another
        // coding or bit order than its source.
        EXPECT_TRUE(back.bytes == sources[i].bytes) << cases[i].name;
    }
}

TEST_F(DocumentJoiningTest, PdfPagesJoinAsTheTiffPagesTheyWereMadeOf) {
    // Fax pages of every coding and an LZW grey page copy through; the JPEG page is coded again.
    TiffPageLayout twoDimensional = PageOf(COMPRESSION_CCITTFAX3, 1, 1, PHOTOMETRIC_MINISWHITE);
    twoDimensional.t4Options = GROUP3OPT_2DENCODING;
    const std::vector<PdfFixturePage> pages = {
        {PageOf(COMPRESSION_CCITTFAX3, 1, 1, PHOTOMETRIC_MINISWHITE), {}},
        {twoDimensional, {}},
        {PageOf(COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISWHITE), {}},
        {PageOf(COMPRESSION_LZW, 8, 1, PHOTOMETRIC_MINISBLACK), {}},
        {PageOf(COMPRESSION_JPEG, 8, 3, PHOTOMETRIC_YCBCR), {}},
    };
    const fs::path tif = folder_ / "pages.tif", pdf = folder_ / "pages.pdf";
    const std::vector<TiffPixels> written = WriteFixture(tif, pages);
    ASSERT_EQ(Convert(pdf, tif), 0);
    const std::string out = (folder_ / "joined.tif").string();
    ASSERT_EQ(Glue(out, {pdf.string()}, 0), int32_t(pages.size()) << 16);
    const std::string info = Info(out);
    // Accepts either of two wordings for the two-dimensional option. The sum of 1 means that one
    // page has it, so the one-dimensional page was not marked as such.
    EXPECT_EQ(Count(info, "Group 3 Options: (1 = 0x1)") + Count(info, "Group 3 Options: 2-d encoding"), 1) << info;
    // Stops before the last page: the JPEG one is coded again with loss and cannot match byte for
    // byte.
    for (size_t i = 0; i + 1 < pages.size(); ++i) {
        TiffPixels back = ReadTiff(out, int(i) + 1);
        EXPECT_EQ(back.width, written[i].width) << "page " << i + 1;
        EXPECT_TRUE(back.bytes == written[i].bytes) << "page " << i + 1;
    }
    TiffPixels colour = ReadTiff(out, int(pages.size()));
    // The loop below indexes both vectors by the size of one, so the sizes must agree first.
    ASSERT_EQ(colour.bytes.size(), written.back().bytes.size());
    int64_t difference = 0;
    for (size_t i = 0; i < colour.bytes.size(); ++i) difference += std::abs(int(colour.bytes[i]) - int(written.back().bytes[i]));
    // The mean difference per sample, on a scale of 0 to 255, has to stay under 6.
    EXPECT_LT(double(difference) / double(colour.bytes.size()), 6.0);
}

TEST_F(DocumentJoiningTest, FourOnOnePutsFivePagesOnTwo) {
    std::vector<Raster> pages;
    // A different second argument, 20 to 24, for each page.
    for (int i = 0; i < 5; ++i) pages.push_back(TextRaster(400, uint32_t(20 + i)));
    std::string out = (folder_ / "four.tif").string();
    // Four pages fill the first sheet and the fifth starts another, hence 2.
    ASSERT_EQ(Glue(out, {Kxf("five.kxf", pages)}, GLUE_FOUR_ON_ONE), 2 << 16);
    Raster second = Decoded(out, 2);
    // Pages of 400 rows are halved to 200. The second sheet has one row of pages, so it ends at
    // 200 rows instead of leaving an empty lower half.
    ASSERT_EQ(second.rows, 200);
    int rightBlack = 0;
    // A halved page is 864 pixels wide, so columns 864 to 1727 are the place of a second page,
    // which this sheet does not have.
    for (int y = 0; y < 200; ++y)
        for (int x = 864; x < 1728; ++x) rightBlack += second.Pixel(y, x);
    EXPECT_EQ(rightBlack, 0) << "the fifth page alone at top-left";
}

}  // namespace
}  // namespace kxcore32::testing
