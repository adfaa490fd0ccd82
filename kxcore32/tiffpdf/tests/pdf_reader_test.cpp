/*
 * PDFs made by the writer are read back through GetPdfPageInfo, GetPdfInfo, GetDescription and
 * pdf::ReadOwnPdf, and the page records and subjects are compared with what went in. Made writes a
 * TIFF fixture and converts it, so a failure here can come from the writer as well as from the
 * reader. Other tests alter the finished bytes or have qpdf and tiff2pdf produce the file, and
 * expect the reader's negative codes. Byte edits keep the length of what they replace where the
 * file is meant to stay readable, since the cross-reference table holds absolute offsets.
 */
#include <gtest/gtest.h>

#include "kxcore32/tiffpdf/pdf_reader.h"
#include "kxcore32/tiffpdf/pdf_strings.h"
#include "kxcore32/tiffpdf/tests/pdf_fixtures.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32::testing {
namespace {

class PdfReaderTest : public ::testing::Test {
protected:
    // A PDF of the given pages, made by the writer.
    fs::path Made(const std::vector<PdfFixturePage>& pages, const char* subject = "From fax: 5") {
        // The counter goes up before its first use, so the first files are in1.tif and out1.pdf. A
        // test below opens in1.tif by that name.
        fs::path tif = folder_ / ("in" + std::to_string(++made_) + ".tif");
        fs::path pdf = folder_ / ("out" + std::to_string(made_) + ".pdf");
        WriteFixture(tif, pages);
        EXPECT_EQ(Convert(pdf, tif, subject), 0);
        return pdf;
    }
    std::string Subject(const fs::path& pdf) {
        std::string subject;
        EXPECT_EQ(pdf::ReadOwnPdf(pdf.c_str(), 1, nullptr, &subject), 0);
        return subject;
    }
    TempFolder folder_;
    int made_ = 0;
};

// Repeats a whole string, because a letter such as "Ж" takes two bytes in UTF-8 and cannot be
// given to std::string's fill constructor as one char.
std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TiffPageLayout FaxLayout(float y, uint32_t t4Options, uint32_t lines = 1100) {
    TiffPageLayout layout;
    layout.y = y;
    layout.t4Options = t4Options;
    layout.height = lines;
    return layout;
}

TEST_F(PdfReaderTest, FaxPageReadsBackAsItWasWritten) {
    struct Case {
        const char* name;
        TiffPageLayout layout;
        int compression, t4Options, codingClass, attribute;
    };
    // Compression and t4Options are expected back with their TIFF values. The attribute follows
    // the resolution, 0x40 at 98 lines and 0x41 at 196, and the coding class tells one-dimensional
    // (3) from two-dimensional (4) Group 3, with 0 for Group 4.
    TiffPageLayout g4 = FaxLayout(196, 0);
    g4.compression = COMPRESSION_CCITTFAX4;
    const Case cases[] = {
        {"group 3 two-dimensional normal", FaxLayout(98, 1), 3, 1, 4, 0x40},
        {"group 3 one-dimensional fine", FaxLayout(196, 0), 3, 0, 3, 0x41},
        {"group 4 fine", g4, 4, 0, 0, 0x41},
    };
    for (const Case& c : cases) {
        fs::path pdf = Made({{c.layout, {}}});
        FaxPageInfo info{};
        // The same facts come back twice, packed into the return value and spelled out in the
        // record, and both are checked.
        int32_t packed = GetPdfPageInfo(pdf.c_str(), &info, 1);
        EXPECT_EQ(PACKED_FAX_LINES(packed), 1100u) << c.name;
        EXPECT_EQ(PACKED_FAX_PAGES(packed), 1u) << c.name;
        EXPECT_EQ(int(PACKED_FAX_ATTRIBUTE(packed)), c.attribute) << c.name;
        EXPECT_EQ(info.width, 1728) << c.name;
        EXPECT_EQ(info.lines, 1100) << c.name;
        EXPECT_EQ(info.xResolution, 204) << c.name;
        EXPECT_EQ(info.yResolution, int(c.layout.y)) << c.name;
        EXPECT_EQ(info.bitsPerPixel, 1) << c.name;
        EXPECT_EQ(info.compression, c.compression) << c.name;
        EXPECT_EQ(info.t4Options, c.t4Options) << c.name;
        EXPECT_EQ(info.codingClass, c.codingClass) << c.name;
        EXPECT_EQ(info.pageCount, 1) << c.name;
        EXPECT_EQ(info.fillOrder, 1) << c.name;
        // The record points at the image stream itself.
        std::vector<uint8_t> bytes = ReadFile(pdf);
        ASSERT_LE(size_t(info.dataOffset + info.dataLength), bytes.size());
        // The 8 bytes before the data must be the stream keyword with its line end, and the 10
        // bytes after it "\rendstream", so an offset or length wrong by one byte fails.
        EXPECT_EQ(std::string(bytes.begin() + info.dataOffset - 8, bytes.begin() + info.dataOffset), "stream\r\n");
        EXPECT_EQ(std::string(bytes.begin() + info.dataOffset + info.dataLength,
                              bytes.begin() + info.dataOffset + info.dataLength + 10), "\rendstream");
    }
}

TEST_F(PdfReaderTest, ColourJpegPageReadsBackAsColourClassSix) {
    TiffPageLayout layout = PageOf(COMPRESSION_JPEG, 8, 3, PHOTOMETRIC_YCBCR);
    layout.width = 320;
    layout.x = layout.y = 300;
    fs::path pdf = Made({{layout, {}}});
    FaxPageInfo info{};
    int32_t packed = GetPdfPageInfo(pdf.c_str(), &info, 1);
    EXPECT_EQ(int(PACKED_FAX_ATTRIBUTE(packed)), 0x64);
    EXPECT_EQ(info.bitsPerPixel, 24);
    // 6 and 7 are the TIFF tag values of YCbCr and JPEG, so the record keeps the TIFF's numbering
    // for a page read from a PDF.
    EXPECT_EQ(info.photometric, 6);
    EXPECT_EQ(info.compression, 7);
    EXPECT_EQ(info.codingClass, 6);
}

TEST_F(PdfReaderTest, IccProfilePageOfVersionOnePointThreeIsRead) {
    TiffPageLayout layout = PageOf(COMPRESSION_LZW, 8, 3, PHOTOMETRIC_RGB, 50);
    layout.width = 100;
    layout.x = layout.y = 200;
    fs::path profile = "/usr/share/color/icc/ghostscript/srgb.icc";
    // Without the installed profile 128 zero bytes take its place, so the test does not depend on
    // that package.
    std::vector<uint8_t> icc = fs::exists(profile) ? ReadFile(profile) : std::vector<uint8_t>(128, 0);
    fs::path pdf = Made({{layout, [&icc](TIFF* tif) { TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.data()); }}});
    // An embedded profile raises the header to 1.3; the plain fax pages of the other tests have
    // 1.2, and the reader has to take both.
    EXPECT_EQ(PdfText(pdf).substr(0, 8), "%PDF-1.3");
    EXPECT_TRUE(QpdfAccepts(pdf));
    FaxPageInfo info{};
    EXPECT_FALSE(PACKED_FAX_IS_ERROR(GetPdfPageInfo(pdf.c_str(), &info, 1)));
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_EQ(info.compression, 5);
}

TEST_F(PdfReaderTest, PageAboveTheCountIsNoSuchPage) {
    fs::path pdf = Made({{FaxLayout(196, 0, 50), {}}, {FaxLayout(98, 0, 60), {}}});
    FaxPageInfo info{};
    EXPECT_EQ(PACKED_FAX_LINES(GetPdfPageInfo(pdf.c_str(), &info, 2)), 60u);
    EXPECT_EQ(info.yResolution, 98);
    // Pages count from 1, so in a two-page file both 3 and 0 are refused with the same -10.
    EXPECT_EQ(GetPdfPageInfo(pdf.c_str(), &info, 3), -10);
    EXPECT_EQ(GetPdfPageInfo(pdf.c_str(), &info, 0), -10);
}

TEST_F(PdfReaderTest, OtherProgramsFilesAreNotOurs) {
    fs::path ours = Made({{FaxLayout(196, 0, 80), {}}});
    fs::path tif = folder_ / "in1.tif";
    struct Case {
        const char* name;
        std::string command;
    };
    const Case cases[] = {
        {"rewritten by qpdf", "qpdf " + Quote(ours) + " " + Quote(folder_ / "qpdf.pdf")},
        {"qpdf object streams", "qpdf --object-streams=generate " + Quote(ours) + " " + Quote(folder_ / "os.pdf")},
        {"qpdf 1.2 without changes", "qpdf --min-version=1.2 --static-id " + Quote(ours) + " " + Quote(folder_ / "st.pdf")},
        {"made by tiff2pdf", "tiff2pdf -o " + Quote(folder_ / "t2p.pdf") + " " + Quote(tif)},
    };
    // Paired with the cases by index: a new case needs its output name at the same place here.
    const char* outputs[] = {"qpdf.pdf", "os.pdf", "st.pdf", "t2p.pdf"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string out;
        // The exit code is not looked at; the existence of the output file decides whether the
        // tool did its work.
        RunTool(cases[i].command, &out);
        fs::path pdf = folder_ / outputs[i];
        ASSERT_TRUE(fs::exists(pdf)) << cases[i].name << ": " << out;
        FaxPageInfo info{};
        EXPECT_EQ(GetPdfPageInfo(pdf.c_str(), &info, 1), -9) << cases[i].name;
        HBITMAP bitmap = 0;
        // The cast keeps the low 32 bits of the loader's 64-bit result, which is where the error
        // code sits.
        EXPECT_EQ(int32_t(pdf::PdfPageLoad(pdf.c_str(), &bitmap, 1, 0)), -9) << cases[i].name;
        EXPECT_EQ(bitmap, 0u);
    }
}

TEST_F(PdfReaderTest, DamagedOrForeignFilesGiveErrors) {
    fs::path ours = Made({{FaxLayout(196, 0, 80), {}}});
    std::vector<uint8_t> good = ReadFile(ours);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t expected;
    };
    // Both strings of a pair have the same length, so the file's offsets stay right and the
    // changed text alone causes the refusal. The first string must occur in the file: replace
    // throws when find gives npos.
    auto patched = [&](std::string_view from, std::string_view to) {
        std::string text(good.begin(), good.end());
        size_t at = text.find(from);
        text.replace(at, from.size(), to);
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    // An empty file gives -10, the code of a page that does not exist, while the damaged or
    // foreign ones give -9. The 7 bytes taken off the end are "\r%%EOF\r".
    const Case cases[] = {
        {"empty", {}, -10},
        {"another creator", patched("(MovraFax)", "(OtherFax)"), -9},
        {"version 1.4", patched("%PDF-1.2", "%PDF-1.4"), -9},
        {"no end marker", std::vector<uint8_t>(good.begin(), good.end() - 7), -9},
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(good.size() / 2)), -9},
        {"another filter", patched("/CCITTFaxDecode ", "/RunLengthDecode"), -9},
    };
    for (const Case& c : cases) {
        fs::path pdf = folder_ / "damaged.pdf";
        WriteFile(pdf, c.bytes);
        FaxPageInfo info{};
        EXPECT_EQ(GetPdfPageInfo(pdf.c_str(), &info, 1), c.expected) << c.name;
    }
    // A file that cannot be opened has its own code, -1, and the record pointer may be null.
    EXPECT_EQ(GetPdfPageInfo((folder_ / "missing.pdf").c_str(), nullptr, 1), -1);
}

TEST_F(PdfReaderTest, SubjectReadsBackInEveryForm) {
    EXPECT_EQ(Subject(Made({{FaxLayout(196, 0, 20), {}}}, "From fax: Щука (Ш) \\ ќ")), "From fax: Щука (Ш) \\ ќ");
    EXPECT_EQ(Subject(Made({{FaxLayout(196, 0, 20), {}}}, "a (b) c")), "a (b) c");
    // The writer stores up to 512 characters, so the cut to 79 happens in reading. It counts
    // characters, not bytes: 100 two-byte letters come back as 79 of them, 158 bytes.
    EXPECT_EQ(Subject(Made({{FaxLayout(196, 0, 20), {}}}, std::string(200, 'y').c_str())), std::string(79, 'y'));
    EXPECT_EQ(Subject(Made({{FaxLayout(196, 0, 20), {}}}, Repeated("Ж", 100).c_str())).size(), 79u * 2);
}

TEST_F(PdfReaderTest, OlderWritersLittleEndianSubjectIsRead) {
    // The older writer's form: FF FE and raw UTF-16LE units, no escapes, in the place of a plain
    // subject of the same length (the offsets stay right).
    const std::u16string text = u"From fax: Иван";
    std::string legacy = "(\xFF\xFE";
    // Low byte first: "F" becomes 46 00 and "И", U+0418, becomes 18 04.
    for (char16_t unit : text) {
        legacy.push_back(char(unit & 0xFF));
        legacy.push_back(char(unit >> 8));
    }
    legacy += ")";
    // 14 units and the two mark bytes make 30 bytes, so 30 letters Q go between the brackets. They
    // need no escapes and can be found again in the file as they were given.
    std::string placeholder = "(" + std::string(legacy.size() - 2, 'Q') + ")";
    fs::path pdf = Made({{FaxLayout(196, 0, 20), {}}}, placeholder.substr(1, placeholder.size() - 2).c_str());
    std::string bytes = PdfText(pdf);
    bytes.replace(bytes.find(placeholder), placeholder.size(), legacy);
    WriteFile(pdf, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(Subject(pdf), "From fax: Иван");
    char description[FAX_DESCRIPTION_TEXT_BYTES];
    EXPECT_EQ(GetDescription(pdf.c_str(), description), 0);
    EXPECT_STREQ(description, "From fax: Иван");
    // The same units written with escapes, as a valid literal string.
    std::string escaped = pdf::PlainString(legacy.substr(1, legacy.size() - 2));
    placeholder = "(" + std::string(escaped.size() - 2, 'Q') + ")";
    pdf = Made({{FaxLayout(196, 0, 20), {}}}, placeholder.substr(1, placeholder.size() - 2).c_str());
    bytes = PdfText(pdf);
    bytes.replace(bytes.find(placeholder), placeholder.size(), escaped);
    WriteFile(pdf, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(Subject(pdf), "From fax: Иван");
}

TEST_F(PdfReaderTest, InfoOfAllPagesInOneBlock) {
    fs::path pdf = Made({{FaxLayout(196, 0, 50), {}}, {FaxLayout(98, 1, 60), {}}, {FaxLayout(196, 0, 70), {}}});
    FaxPageInfo* records = nullptr;
    int32_t info = GetPdfInfo(pdf.c_str(), &records);
    ASSERT_NE(records, nullptr);
    // When a block is asked for, the line count in the low 16 bits is 0, since the lines are in
    // the records; without a block it is page 1's.
    EXPECT_EQ(info & 0xFFFF, 0);
    EXPECT_EQ(PACKED_FAX_PAGES(info), 3u);
    EXPECT_EQ(int(PACKED_FAX_ATTRIBUTE(info)), 0x41);
    EXPECT_EQ(records[0].lines, 50);
    EXPECT_EQ(records[1].lines, 60);
    EXPECT_EQ(records[1].compression, 3);
    EXPECT_EQ(records[1].t4Options, 1);
    EXPECT_EQ(records[2].lines, 70);
    // The records come as one block that belongs to the caller, so a single LocalFree releases all
    // three.
    platform::LocalFree(records);
    // Without a block: page 1's packed information.
    EXPECT_EQ(PACKED_FAX_LINES(GetPdfInfo(pdf.c_str(), nullptr)), 50u);
    EXPECT_EQ(PACKED_FAX_PAGES(GetPdfInfo(pdf.c_str(), nullptr)), 3u);
    // The document functions answer for PDF files through the reader.
    EXPECT_EQ(PACKED_FAX_PAGES(GetFaxInfo(pdf.c_str())), 3u);
    EXPECT_EQ(PACKED_FAX_LINES(GetFaxPageInfo(pdf.c_str(), 3)), 70u);
}

}  // namespace
}  // namespace kxcore32::testing
