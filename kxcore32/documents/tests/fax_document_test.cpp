/*
 * Builds small fax documents in a temporary folder, as byte vectors or with the TIFF command line
 * tools, and checks what the document functions answer for them. The extension in a file's name
 * takes part in the result, so the same bytes can be accepted under one name and refused under
 * another. Answers arrive as one packed number: lines or a byte count in the low word, a page
 * total and an attribute, or an error code. ReadFaxBlockInfo covers the own subset and hands over
 * an open descriptor, while GetFaxInfo and GetFaxPageInfo can also answer through libtiff. Many
 * cases start from a well-formed file and patch single header fields, so those offsets depend on
 * the layout the fixture builders write.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include "kxcore32/documents/fax_document.h"
#include "kxcore32/documents/tests/fax_fixtures.h"

namespace kxcore32::testing {
namespace {

// Counts the entries of this process's descriptor directory. The total includes "." and ".." and
// the descriptor opendir itself holds, so only the difference between two calls means anything.
int OpenFiles() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (readdir(dir)) ++count;
    closedir(dir);
    return count;
}

// Makes a repeatable pattern that wraps at 256: seed 1 gives 1, 8, 15 and so on, with 253 at index
// 36 followed by 4. Two different seeds below 256 differ at every index, so bytes taken from the
// wrong page cannot compare equal.
std::vector<uint8_t> Bytes(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

// Googletest constructs a new fixture for each test, so file names such as doc.kxf can be reused
// between tests.
class FaxDocumentTest : public ::testing::Test {
protected:
    // Returns a string rather than a path because the tested functions take a C string; callers
    // keep it in a variable so that c_str() stays valid.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        fs::path path = folder_ / name;
        WriteFile(path, bytes);
        return path.string();
    }
    // The page's bytes as ReadFaxBlockInfo locates them.
    std::vector<uint8_t> LocatedBytes(const std::string& path, int page, int32_t* info = nullptr,
                                      int32_t* bitOrder = nullptr) {
        uint8_t buffer[2048];
        // The outputs start at -1 so that a descriptor left unset is not mistaken for an open one.
        int32_t fd = -1, length = -1, order = -1;
        int32_t result = ReadFaxBlockInfo(path.c_str(), buffer, page, 0, &fd, &length, &order);
        // Result and bit order are copied out before the early return, so a caller can check them
        // for a page that was not found.
        if (info) *info = result;
        if (bitOrder) *bitOrder = order;
        if (fd < 0) return {};
        // A negative length would turn into a huge size_t, hence the clamp to 0.
        std::vector<uint8_t> bytes(size_t(std::max(length, 0)));
        // There is no seek here: the read gives the page's bytes only if ReadFaxBlockInfo left the
        // descriptor at the first of them.
        EXPECT_EQ(read(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        // The descriptor belongs to the caller once it has been handed over.
        close(fd);
        return bytes;
    }
    TempFolder folder_;
};

TEST_F(FaxDocumentTest, KxfPagesAreFoundByTheOffsetTable) {
    // The 70000-byte page is too long for a 16-bit count, so its length has to come through the
    // separate length output. Its line count of -1 stands for unknown.
    std::vector<KxfPage> pages = {{Bytes(1000, 1), 40}, {Bytes(333, 2), 12}, {Bytes(70000, 3), -1}};
    std::string path = Write("doc.kxf", MakeKxf(pages, false));
    for (int page = 1; page <= 3; ++page) {
        int32_t info = 0, order = 0;
        std::vector<uint8_t> bytes = LocatedBytes(path, page, &info, &order);
        EXPECT_EQ(bytes, pages[page - 1].data) << page;
        // An unknown line count is reported as 0, so the -1 of page 3 is expected as 0 lines. The
        // page total stays 3 whichever page is asked for.
        EXPECT_EQ(info, PACKED_FAX_INFO(std::max<int>(pages[page - 1].lines, 0), 3, 0)) << page;
        EXPECT_EQ(order, 3);
    }
    // The answer for the whole document carries the line count of its first page, 40, and not a
    // sum over the pages.
    EXPECT_EQ(GetFaxInfo(path.c_str()), PACKED_FAX_INFO(40, 3, 0));
    EXPECT_EQ(GetFaxPageInfo(path.c_str(), 2), PACKED_FAX_INFO(12, 3, 0));
}

TEST_F(FaxDocumentTest, KxfWithoutLineTableReportsUnknownLines) {
    // The page is built with 40 lines but without the line table, so 0 is expected below instead
    // of 40.
    std::string path = Write("doc.kxf", MakeKxf({{Bytes(100, 1), 40}}, true, false));
    EXPECT_EQ(GetFaxInfo(path.c_str()), PACKED_FAX_INFO(0, 1, FAX_ATTR_FINE));
}

TEST_F(FaxDocumentTest, OldSinglePageKxfStartsAt512WithUnknownEnd) {
    std::vector<uint8_t> file = MakeKxf({{Bytes(10, 1), 5}});
    file[101] = 0;                              // page count 0: the old layout
    std::memset(&file[104], 0, 8);              // no offsets at all
    // Shrinking to 512 bytes drops the builder's own page data, so that the bytes appended next
    // begin exactly at 512.
    file.resize(512);
    std::vector<uint8_t> page = Bytes(20000, 9);
    file.insert(file.end(), page.begin(), page.end());
    std::string path = Write("old.kxf", file);
    uint8_t buffer[2048];
    int32_t length = 0;
    int32_t info = ReadFaxBlockInfo(path.c_str(), buffer, 1, 0, nullptr, &length, nullptr);
    EXPECT_EQ(PACKED_FAX_PAGES(info), 1u);
    // With no end offset to go by, the length is one block of 16384, although 20000 bytes follow
    // the header.
    EXPECT_EQ(length, 16384);
    std::vector<uint8_t> data(16384);
    // For page data the low word holds the number of bytes delivered, not lines.
    EXPECT_EQ(ReadFaxPageData(path.c_str(), data.data(), 1, 0) & 0xFFFF, 16384);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), page.begin()));
}

TEST_F(FaxDocumentTest, PagesOutsideTheDocumentGiveZeroAndLeaveNoFileOpen) {
    std::string kxf = Write("doc.kxf", MakeKxf({{Bytes(100, 1), 4}, {Bytes(100, 2), 4}}));
    std::string tif = Write("doc.tif", MakeFaxTiff({{Bytes(100, 1), 4}, {Bytes(100, 2), 4}}));
    // Counted after both files are written, so that the comparison at the end covers only the
    // lookups.
    int before = OpenFiles();
    for (const std::string& path : {kxf, tif}) {
        // With two pages in each file, 3 is the first number past the end; 0 and -3 lie below the
        // first page.
        for (int page : {0, -3, 3, 200}) {
            uint8_t buffer[2048];
            // The value 77 is none of the expected results, so the checks below prove that all
            // three outputs are written even when no page is found.
            int32_t fd = 77, length = 77, order = 77;
            EXPECT_EQ(ReadFaxBlockInfo(path.c_str(), buffer, page, 0, &fd, &length, &order), 0)
                << path << " page " << page;
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(length, 0);
            EXPECT_EQ(order, 3);
        }
    }
    EXPECT_EQ(OpenFiles(), before);
}

TEST_F(FaxDocumentTest, RefusalsCarryTheirCodes) {
    struct Case { std::string name; std::vector<uint8_t> bytes; int32_t code; };
    std::vector<uint8_t> bigEndian(736, 0);
    // A big-endian TIFF header: "MM", the number 42 and the first directory at 8. The count of 8
    // is needed because the text contains zero bytes, at which a string copy would stop.
    std::memcpy(bigEndian.data(), "MM\x00\x2A\x00\x00\x00\x08", 8);
    std::vector<uint8_t> noIfd = MakeFaxTiff({{Bytes(300, 1), 4}});
    // Bytes 4 to 7 of a TIFF header hold the offset of the first directory; zero means there is
    // none.
    std::memset(&noIfd[4], 0, 4);
    std::vector<uint8_t> wide = MakeFaxTiff({{Bytes(300, 1), 4}});
    // Each of the following files is valid except for one patched field, so the code it gets can
    // be put down to that field. The width here replaces the usual 1728.
    reinterpret_cast<FaxTiffHeader*>(wide.data())->firstPage.entries[kFaxTiffImageWidth].value = 2592;
    std::vector<uint8_t> twoD = MakeFaxTiff({{Bytes(300, 1), 4}});
    // In T4Options bit 0 announces two-dimensional coding and bit 2 fill bits before EOL, so 5
    // sets both.
    reinterpret_cast<FaxTiffHeader*>(twoD.data())->firstPage.entries[kFaxTiffT4Options].value = 5;
    std::vector<uint8_t> rle = MakeFaxTiff({{Bytes(300, 1), 4}});
    reinterpret_cast<FaxTiffHeader*>(rle.data())->firstPage.entries[kFaxTiffCompression].value = 2;
    std::vector<uint8_t> manyEntries = MakeFaxTiff({{Bytes(300, 1), 4}});
    reinterpret_cast<FaxTiffHeader*>(manyEntries.data())->firstPage.entryCount = 61;
    // The two codes must be kept apart: a .tif outside the subset may still be answered by libtiff
    // in GetFaxInfo, whereas the other code says the file is no fax document. An entry count of 61
    // falls under the latter.
    const Case cases[] = {
        {"doc.txt", MakeKxf({{Bytes(10, 1), 1}}), FAX_ERR_NOT_FAX_DOCUMENT},
        {"short.kxf", std::vector<uint8_t>(767, 0), FAX_ERR_NOT_FAX_DOCUMENT},
        {"short.tif", std::vector<uint8_t>(407, 0), FAX_ERR_NOT_FAX_DOCUMENT},
        {"short.rec", std::vector<uint8_t>(479, 0), FAX_ERR_NOT_FAX_DOCUMENT},
        {"be.tif", bigEndian, FAX_ERR_OUTSIDE_SUBSET},
        {"be.rec", bigEndian, FAX_ERR_OUTSIDE_SUBSET},
        {"noifd.tif", noIfd, FAX_ERR_NOT_FAX_DOCUMENT},
        {"wide.tif", wide, FAX_ERR_OUTSIDE_SUBSET},
        {"twod.tif", twoD, FAX_ERR_OUTSIDE_SUBSET},
        {"rle.tif", rle, FAX_ERR_OUTSIDE_SUBSET},
        {"many.tif", manyEntries, FAX_ERR_NOT_FAX_DOCUMENT},
    };
    for (const Case& c : cases) {
        std::string path = Write(c.name, c.bytes);
        uint8_t buffer[2048];
        // All three outputs are optional, and null pointers are passed for them here.
        EXPECT_EQ(ReadFaxBlockInfo(path.c_str(), buffer, 1, 0, nullptr, nullptr, nullptr), c.code) << c.name;
    }
    EXPECT_EQ(GetFaxInfo((folder_ / "missing.kxf").c_str()), FAX_ERR_OPEN);
    EXPECT_EQ(GetFaxInfo((folder_ / "missing.doc").c_str()), FAX_ERR_NOT_FAX_DOCUMENT)
        << "an unknown kind is refused before the file is opened";
    // Compression 2 (lines without EOL) belongs to the subset of .rec files.
    std::string rec = Write("rle.rec", rle);
    // These are the bytes refused as rle.tif above; under the .rec extension they give 4 lines and
    // 1 page.
    EXPECT_EQ(GetFaxInfo(rec.c_str()), PACKED_FAX_INFO(4, 1, FAX_ATTR_FINE));
}

TEST_F(FaxDocumentTest, TiffsOutsideTheSubsetAreAnsweredByTheTiffLibraryForTifAndKxc) {
    fs::path pbm = folder_ / "page.pbm";
    WritePbm(pbm, TextRaster(120));
    fs::path plain = folder_ / "plain.tif";
    std::string log;
    ASSERT_EQ(RunTool("pnmtotiff -none " + Quote(pbm) + " > " + Quote(plain), &log), 0) << log;
    // Big-endian Group 3, two pages.
    for (const char* name : {"big.tif", "big.kxc", "big.rec"}) {
        // Naming the plain file twice gives two directories. The 9999 rows per strip exceed the
        // 120 lines, which keeps each page in a single strip.
        ASSERT_EQ(RunTool("tiffcp -B -c g3 -r 9999 " + Quote(plain) + " " + Quote(plain) + " " + Quote(folder_ / name), &log), 0)
            << log;
    }
    std::string tif = (folder_ / "big.tif").string(), rec = (folder_ / "big.rec").string();
    uint8_t buffer[2048];
    // ReadFaxBlockInfo does not fall back to libtiff: it refuses the very file that GetFaxInfo
    // answers for next.
    EXPECT_EQ(ReadFaxBlockInfo(tif.c_str(), buffer, 1, 0, nullptr, nullptr, nullptr), FAX_ERR_OUTSIDE_SUBSET);
    // 120 lines, two directories, no resolution tags (200 dpi: the fine class) through libtiff.
    EXPECT_EQ(GetFaxInfo(tif.c_str()), PACKED_FAX_INFO(120, 2, 0x41));
    EXPECT_EQ(GetFaxInfo((folder_ / "big.kxc").c_str()), PACKED_FAX_INFO(120, 2, 0x41));
    EXPECT_EQ(GetFaxPageInfo(tif.c_str(), 2), PACKED_FAX_INFO(120, 2, 0x41));
    EXPECT_EQ(GetFaxInfo(rec.c_str()), FAX_ERR_OUTSIDE_SUBSET) << ".rec files are the own subset only";
}

TEST_F(FaxDocumentTest, TiffPagesReportTheirLinesResolutionAndPageTotal) {
    // Length, line count and resolution differ from page to page, so an answer taken from a
    // neighbouring page shows up.
    std::vector<TiffPage> pages = {{Bytes(500, 1), 100, true}, {Bytes(800, 2), 222, false},
                                   {Bytes(50, 3), 7, true}};
    std::string path = Write("doc.tif", MakeFaxTiff(pages));
    EXPECT_EQ(GetFaxInfo(path.c_str()), PACKED_FAX_INFO(100, 3, FAX_ATTR_FINE));
    EXPECT_EQ(GetFaxPageInfo(path.c_str(), 2), PACKED_FAX_INFO(222, 3, 0));
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(LocatedBytes(path, page), pages[page - 1].data) << page;
    }
}

TEST_F(FaxDocumentTest, TiffWithoutPageNumbersCountsItsDirectories) {
    std::vector<TiffPage> pages = {{Bytes(500, 1), 100}, {Bytes(800, 2), 222}, {Bytes(50, 3), 7}};
    // The false argument leaves the page numbers out, so the total can come only from walking the
    // directories.
    std::string none = Write("none.tif", MakeFaxTiff(pages, false));
    EXPECT_EQ(PACKED_FAX_PAGES(GetFaxInfo(none.c_str())), 3u);
    EXPECT_EQ(GetFaxPageInfo(none.c_str(), 3), PACKED_FAX_INFO(7, 3, FAX_ATTR_FINE));
    // One page past the last directory gives 0 and not an error code.
    EXPECT_EQ(GetFaxPageInfo(none.c_str(), 4), 0);
    // Here the page numbers are present but give a total of 0, which must not be reported as the
    // page count.
    std::string zero = Write("zero.tif", MakeFaxTiff(pages, true, 0));
    EXPECT_EQ(PACKED_FAX_PAGES(GetFaxInfo(zero.c_str())), 3u);
    // Handing the file over for page 2 counts the directories after it as well.
    uint8_t buffer[2048];
    int32_t fd = -1;
    int32_t info = ReadFaxBlockInfo(none.c_str(), buffer, 2, 0, &fd, nullptr, nullptr);
    EXPECT_EQ(PACKED_FAX_PAGES(info), 3u);
    close(fd);
}

// The pages of a TIFF are its directories: PageNumber totals kept from a longer original (as
// tiffcp keeps them in an extract) make no pages of directories the file does not have.
TEST_F(FaxDocumentTest, TiffPagesAreItsDirectoriesWhateverThePageNumbersClaim) {
    // The own writer's 20 pages, "n of 20", for tiffcp to copy two of.
    const fs::path twenty = folder_ / "twenty.tif";
    std::vector<TiffPage> pages;
    for (uint32_t page = 0; page < 20; ++page) pages.push_back({CodePage(TextRaster(10, page)), 10});
    WriteFile(twenty, MakeFaxTiff(pages));
    struct Case {
        std::string name;
        std::string tiffcpOptions;  // empty: two of the own writer's pages with PageNumber totals of 4
        bool ownSubset;
    } cases[] = {
        {"claims4.tif", "", true},
        {"extract_g3.tif", "-c g3", true},
        {"extract_g4.tif", "-c g4", false},  // answered by the TIFF library
    };
    for (const Case& c : cases) {
        const fs::path path = folder_ / c.name;
        if (c.tiffcpOptions.empty()) {
            WriteFile(path, MakeFaxTiff({{Bytes(300, 1), 50}, {Bytes(200, 2), 40}}, true, 4));
        } else {
            std::string log;
            // The suffix ",4,5" selects directories counted from 0, that is the fifth and sixth of
            // the twenty pages.
            ASSERT_EQ(RunTool("tiffcp " + c.tiffcpOptions + " " + Quote(twenty) + ",4,5 " + Quote(path), &log), 0)
                << log;
            RunTool("tiffinfo " + Quote(path), &log);
            // This guards the premise of the case: if tiffcp dropped the old total of 20, a count
            // of 2 would prove nothing.
            ASSERT_NE(log.find("Page Number: 5-20"), std::string::npos) << log;
        }
        EXPECT_EQ(PACKED_FAX_PAGES(GetFaxInfo(path.c_str())), 2u) << c.name;
        EXPECT_EQ(PACKED_FAX_PAGES(GetFaxPageInfo(path.c_str(), 2)), 2u) << c.name;
        const int32_t third = GetFaxPageInfo(path.c_str(), 3);
        // The page does not exist in any of the files, but the form of the answer may differ by
        // route, so both 0 and an error code are accepted.
        EXPECT_TRUE(third == 0 || PACKED_FAX_IS_ERROR(third)) << c.name << " " << third;
        // The remaining checks go through ReadFaxBlockInfo, which serves the own subset only.
        if (!c.ownSubset) continue;
        int32_t info = 0;
        LocatedBytes(path.string(), 1, &info);
        EXPECT_EQ(PACKED_FAX_PAGES(info), 2u) << c.name << ": the page read for sending";
        EXPECT_EQ(LocatedBytes(path.string(), 3, &info), std::vector<uint8_t>{}) << c.name;
        EXPECT_EQ(info, 0) << c.name;
    }
}

TEST_F(FaxDocumentTest, DirectoryLoopsAndEndlessChainsEndTheWalk) {
    std::vector<TiffPage> pages = {{Bytes(100, 1), 10}, {Bytes(100, 2), 20}, {Bytes(100, 3), 30}};
    std::vector<uint8_t> loop = MakeFaxTiff(pages, false);
    // The last page's next-directory word points back at the second page.
    uint32_t second = FAX_TIFF_FIRST_IFD + FAX_TIFF_PAGE_BLOCK_BYTES + 100;
    // A page is its directory block followed by its data, so the next page starts one block plus
    // 100 bytes further on. These sums hold only while every page in the list has 100 bytes.
    uint32_t third = second + FAX_TIFF_PAGE_BLOCK_BYTES + 100;
    std::memcpy(&loop[third + offsetof(FaxTiffPageBlock, nextIfd)], &second, 4);
    std::string path = Write("loop.tif", loop);
    // Each directory counts once: the walk 1, 2, 3 and back to 2 still gives 3 pages, and asking
    // for a fourth ends with 0 instead of circling.
    EXPECT_EQ(GetFaxInfo(path.c_str()), PACKED_FAX_INFO(10, 3, FAX_ATTR_FINE));
    EXPECT_EQ(GetFaxPageInfo(path.c_str(), 4), 0);

    // A chain of 3000 directories without page numbers: the walk stops at its bound.
    std::vector<TiffPage> many(3000, TiffPage{Bytes(16, 1), 1});
    std::string chain = Write("chain.tif", MakeFaxTiff(many, false));
    EXPECT_EQ(PACKED_FAX_PAGES(GetFaxInfo(chain.c_str())), 255u);
    // Directory 2000 does exist in the file, so the 0 comes from the bound and not from the end of
    // the chain.
    EXPECT_EQ(GetFaxPageInfo(chain.c_str(), 2000), 0) << "beyond the bound no page is found";
}

TEST_F(FaxDocumentTest, TwoStripPageReadsAsOneRunFromTheFirstStrip) {
    std::vector<uint8_t> data = Bytes(900, 5);
    std::vector<uint8_t> file = MakeFaxTiff({{data, 50}});
    auto* header = reinterpret_cast<FaxTiffHeader*>(file.data());
    // Strip arrays after the page's data: offsets 314 and 714, byte counts 400 and 500.
    uint32_t arrays = uint32_t(file.size());
    // The strips touch: 314 + 400 = 714, and 714 + 500 = 1214 is the end of the 900 data bytes
    // that start at 314.
    const uint32_t values[4] = {314, 714, 400, 500};
    file.insert(file.end(), reinterpret_cast<const uint8_t*>(values),
                reinterpret_cast<const uint8_t*>(values) + sizeof values);
    // The insert may have moved the vector's storage, which would leave the earlier pointer
    // dangling, so it is taken again.
    header = reinterpret_cast<FaxTiffHeader*>(file.data());
    // Two LONG values need 8 bytes and do not fit into an entry's 4-byte value field, so the field
    // holds the file offset of the array. The byte counts follow 8 bytes after the offsets.
    header->firstPage.entries[kFaxTiffStripOffsets] = TiffDirEntry{273, TIFF_TYPE_LONG, 2, arrays};
    header->firstPage.entries[kFaxTiffStripByteCounts] = TiffDirEntry{279, TIFF_TYPE_LONG, 2, arrays + 8};
    // 50 lines at 25 rows per strip make the two strips that the arrays describe.
    header->firstPage.entries[kFaxTiffRowsPerStrip].value = 25;
    std::string path = Write("strips.tif", file);
    EXPECT_EQ(LocatedBytes(path, 1), data);

    // Strips that do not follow each other are outside the subset; libtiff answers for them.
    uint32_t apart = 720;
    // Overwrites the second strip offset, 714 becoming 720, which leaves a gap of 6 bytes after
    // the first strip.
    std::memcpy(&file[arrays + 4], &apart, 4);
    std::string apartPath = Write("apart.tif", file);
    uint8_t buffer[2048];
    EXPECT_EQ(ReadFaxBlockInfo(apartPath.c_str(), buffer, 1, 0, nullptr, nullptr, nullptr), FAX_ERR_OUTSIDE_SUBSET);
    EXPECT_EQ(GetFaxInfo(apartPath.c_str()), PACKED_FAX_INFO(50, 1, 0x41));
}

TEST_F(FaxDocumentTest, MostSignificantBitFirstPagesAreReversedForTheDecoder) {
    std::vector<uint8_t> data = Bytes(20480, 3);
    std::vector<uint8_t> file = MakeFaxTiff({{data, 50}});
    // FillOrder 1 means that the first pixel sits in the highest bit of each byte.
    // ReadFaxBlockInfo reports such a page as order 2, and as 3 when the lowest bit comes first.
    reinterpret_cast<FaxTiffHeader*>(file.data())->firstPage.entries[kFaxTiffFillOrder].value = 1;
    std::string path = Write("msb.tif", file);
    int32_t order = 0;
    LocatedBytes(path, 1, nullptr, &order);
    EXPECT_EQ(order, 2);
    std::vector<uint8_t> block(16384);
    int32_t info = ReadFaxPageData(path.c_str(), block.data(), 1, 0);
    EXPECT_EQ(info & 0xFFFF, 16384);
    // The attribute combines three facts: fine resolution, 4096 of the 20480 bytes still to come,
    // and bits already turned round in the delivered block.
    EXPECT_EQ(PACKED_FAX_ATTRIBUTE(info), uint32_t(FAX_ATTR_FINE | FAX_ATTR_MORE_DATA | FAX_ATTR_REVERSED));
    for (size_t i = 0; i < block.size(); ++i) ASSERT_EQ(block[i], kReversedBits[data[i]]) << i;
}

TEST_F(FaxDocumentTest, BlocksOfALongPageComeInPiecesOf16384) {
    std::vector<uint8_t> data = Bytes(20480, 1);
    std::string path = Write("long.kxf", MakeKxf({{data, 100}}));
    std::vector<uint8_t> block(16384);
    int32_t first = ReadFaxPageData(path.c_str(), block.data(), 1, 0);
    EXPECT_EQ(first, PACKED_FAX_INFO(16384, 1, FAX_ATTR_FINE | FAX_ATTR_MORE_DATA));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), data.begin()));
    // The position counts units of 16 bytes: 1024 * 16 = 16384, where the first block ended. The
    // remaining 20480 - 16384 = 4096 bytes come without the flag for more data.
    int32_t second = ReadFaxPageData(path.c_str(), block.data(), 1, 1024);
    EXPECT_EQ(second, PACKED_FAX_INFO(4096, 1, FAX_ATTR_FINE));
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 4096, data.begin() + 16384));
    // Reading data past the last page gives exactly 1, unlike the 0 that GetFaxPageInfo gives.
    EXPECT_EQ(ReadFaxPageData(path.c_str(), block.data(), 2, 0), 1) << "a page beyond the end";
}

TEST_F(FaxDocumentTest, QfxPageTableAndQfxTiffAreBothRead) {
    std::vector<uint8_t> table(736, 0);
    table[8] = 2;
    table[16] = 2;  // normal
    std::vector<uint8_t> first = Bytes(300, 1), second = Bytes(200, 2);
    // Two pages need three offsets, the last one marking the end of the data: 736 + 300 = 1036 and
    // 1036 + 200 = 1236. The length of page 2 can only be found from that third value.
    uint32_t offsets[3] = {736, 1036, 1236};
    std::memcpy(&table[32], offsets, sizeof offsets);
    table.insert(table.end(), first.begin(), first.end());
    table.insert(table.end(), second.begin(), second.end());
    std::string qfx = Write("table.qfx", table);
    // Nothing in this table gives line counts, so they are reported as 0.
    EXPECT_EQ(GetFaxInfo(qfx.c_str()), PACKED_FAX_INFO(0, 2, 0));
    EXPECT_EQ(LocatedBytes(qfx, 2), second);
    // Under the same extension the content decides: this file starts with a TIFF header and so
    // reports its 33 lines.
    std::string qfxTiff = Write("tiff.qfx", MakeFaxTiff({{Bytes(300, 1), 33}}));
    EXPECT_EQ(GetFaxInfo(qfxTiff.c_str()), PACKED_FAX_INFO(33, 1, FAX_ATTR_FINE));
}

TEST_F(FaxDocumentTest, LibtiffFaxPagesAreInTheOwnSubsetWhereTheyQualify) {
    Raster raster = TextRaster(300);
    fs::path pbm = folder_ / "page.pbm";
    WritePbm(pbm, raster);
    struct Case { std::string name; std::string command; int bitOrder; };
    const std::string g3 = Quote(folder_ / "page.g3");
    const Case cases[] = {
        {"lsb.tif", "pnmtotiff -g3 -lsb2msb " + Quote(pbm) + " > ", 3},
        {"msb.tif", "pnmtotiff -g3 -msb2lsb " + Quote(pbm) + " > ", 2},
        {"fax2tiff.tif", "pbmtog3 " + Quote(pbm) + " > " + g3 + " && fax2tiff -M -o ", 3},
    };
    for (const Case& c : cases) {
        fs::path path = folder_ / c.name;
        std::string command = c.command + Quote(path);
        // fax2tiff takes its input after the output name, so the Group 3 file is appended last.
        if (c.name == "fax2tiff.tif") command += " " + g3;
        std::string log;
        ASSERT_EQ(RunTool(command, &log), 0) << log;
        int32_t info = 0, order = 0;
        std::vector<uint8_t> bytes = LocatedBytes(path.string(), 1, &info, &order);
        ASSERT_FALSE(PACKED_FAX_IS_ERROR(info)) << c.name << " " << info;
        EXPECT_EQ(order, c.bitOrder) << c.name;
        // The located bytes are libtiff's own strips, one after another.
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        uint32_t length = 0;
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
        // The line count is compared with the tag libtiff reads from the file, not with the 300
        // lines of the raster.
        EXPECT_EQ(PACKED_FAX_LINES(info), length) << c.name;
        std::vector<uint8_t> raw;
        for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tif); ++strip) {
            std::vector<uint8_t> piece(size_t(TIFFRawStripSize(tif, strip)));
            // Raw strips come undecoded and in their stored bit order, so for msb.tif the
            // comparison also shows that ReadFaxBlockInfo locates bytes without reversing them.
            TIFFReadRawStrip(tif, strip, piece.data(), tmsize_t(piece.size()));
            raw.insert(raw.end(), piece.begin(), piece.end());
        }
        TIFFClose(tif);
        EXPECT_EQ(bytes, raw) << c.name;
    }
}

TEST_F(FaxDocumentTest, DescriptionRoundTripsAsUtf8InBothKinds) {
    std::string kxf = Write("doc.kxf", MakeKxf({{Bytes(10, 1), 1}}, true, true, "old text"));
    std::string tif = Write("doc.tif", MakeFaxTiff({{Bytes(10, 1), 1}}));
    char out[FAX_DESCRIPTION_TEXT_BYTES];
    ASSERT_EQ(GetDescription(tif.c_str(), out), 0);
    EXPECT_STREQ(out, "MovraFax Document");
    ASSERT_EQ(GetDescription(kxf.c_str(), out), 0);
    EXPECT_STREQ(out, "old text");
    for (const std::string& path : {kxf, tif}) {
        ASSERT_EQ(SetDescription(path.c_str(), "Счёт № 15"), 0);
        ASSERT_EQ(GetDescription(path.c_str(), out), 0);
        EXPECT_STREQ(out, "Счёт № 15");
        // Eighty Cyrillic letters fill the field exactly; the eighty-first is cut.
        std::string longText;
        for (int i = 0; i < 81; ++i) longText += "Ж";
        ASSERT_EQ(SetDescription(path.c_str(), longText.c_str()), 0);
        ASSERT_EQ(GetDescription(path.c_str(), out), 0);
        // Each of these letters takes 2 bytes in UTF-8, so 80 letters make 160 bytes. The limit
        // applies to the single-byte form in the file, and the cut therefore falls between
        // letters.
        EXPECT_EQ(std::string(out), longText.substr(0, 160));
    }
    // The header bytes hold Windows-1251.
    std::vector<uint8_t> bytes = ReadFile(kxf);
    // The text begins at byte 12 of the .kxf header, and 0xC6 is the letter "Ж" in Windows-1251.
    EXPECT_EQ(bytes[12], 0xC6);
    EXPECT_EQ(PACKED_FAX_INFO(1, 1, FAX_ATTR_FINE), GetFaxInfo(kxf.c_str())) << "the rest stays";
}

TEST_F(FaxDocumentTest, DescriptionIsLeftAloneWhereTheFileHasNone) {
    std::vector<uint8_t> file = MakeFaxTiff({{Bytes(10, 1), 1}});
    file[8] = 0;  // no description entry at 8
    std::string tif = Write("plain.tif", file);
    char out[FAX_DESCRIPTION_TEXT_BYTES];
    // The filler shows that GetDescription writes an empty string itself instead of leaving the
    // buffer untouched.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(GetDescription(tif.c_str(), out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(SetDescription(tif.c_str(), "new"), 0);
    // SetDescription returns 0 here as well, so only comparing the whole file shows that nothing
    // was written.
    EXPECT_EQ(ReadFile(tif), file);
    std::string other = Write("notes.txt", Bytes(300, 1));
    EXPECT_EQ(SetDescription(other.c_str(), "new"), 0);
    EXPECT_EQ(ReadFile(other), Bytes(300, 1));
    // A file that cannot be opened is reported as an error, in contrast to a file that merely has
    // no description.
    EXPECT_EQ(GetDescription((folder_ / "none.kxf").c_str(), out), FAX_ERR_OPEN);
}

}  // namespace
}  // namespace kxcore32::testing
