// Seed corpora of the fuzz targets, made from the suite's own writers and test fixtures: a folder
// per target under the folder given, each input with the option bytes its target reads first.
//   kx_fuzz_seeds <folder>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "companions/prnbridge32/job_stream_writer.h"
#include "companions/prnbridge32/print_job.h"
#include "kxcore32/documents/tests/fax_fixtures.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/tiffpdf/tests/tiff_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace kxcore32::testing;

Bytes Prefixed(std::initializer_list<uint8_t> options, const Bytes& body) {
    Bytes out(options);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

class Seeds {
public:
    explicit Seeds(fs::path top) : top_(std::move(top)) {}
    void Add(const std::string& target, const Bytes& input) {
        const fs::path folder = top_ / target;
        fs::create_directories(folder);
        char name[32];
        std::snprintf(name, sizeof name, "seed-%03d", count_++);
        WriteFile(folder / name, input);
    }

private:
    fs::path top_;
    int count_ = 0;
};

// The files libtiff writes for these pages, as bytes.
Bytes LibtiffFile(const fs::path& scratch, const std::vector<TiffPageLayout>& pages) {
    const fs::path path = scratch / "pages.tif";
    WriteTiff(path, pages);
    return ReadFile(path);
}

// The PDF the suite's writer makes of these pages.
Bytes SuitePdf(const fs::path& scratch, const std::vector<TiffPageLayout>& pages) {
    const fs::path tiff = scratch / "pdf-source.tif";
    const fs::path pdf = scratch / "pages.pdf";
    WriteTiff(tiff, pages);
    if (Tiff2Pdf(pdf.c_str(), tiff.c_str(), "seed", 0, 0) != 0) return {};
    return ReadFile(pdf);
}

Bytes JobStream(bool grey) {
    prnbridge32::JobStreamWriter writer;
    writer.Begin();
    const Raster text = TextRaster(400);
    writer.StartPage(1, 196);
    for (int y = 0; y < text.rows; ++y) writer.Row(uint32_t(y), text.Row(y), kRowBytes);
    if (grey) {
        writer.PageBreak();
        writer.StartPage(8, 98);
        std::vector<uint8_t> row(1728);
        for (int y = 0; y < 60; ++y) {
            for (size_t x = 0; x < row.size(); ++x) row[x] = uint8_t((x + size_t(y) * 3) & 0xFF);
            writer.Row(uint32_t(y * 2), row.data(), row.size());
        }
    }
    std::string stream = writer.Take();
    // The target puts the magic and its line end in front of what it is given.
    stream.erase(0, prnbridge32::kJobMagicBytes + 1);
    return Bytes(stream.begin(), stream.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kx_fuzz_seeds <folder>\n");
        return 2;
    }
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    const fs::path top = argv[1];
    const fs::path scratch = top / ".scratch";
    fs::create_directories(scratch);
    Seeds seeds(top);

    const Bytes text = CodePage(TextRaster(300));
    const Bytes random = CodePage(RandomRaster(40, 3, 20));
    const Bytes alternating = CodePage(AlternatingRaster(10, true));
    for (const Bytes& page : {text, random, alternating}) {
        seeds.Add("decode_fax_page", Prefixed({0, 0x00, 0x01, 160}, page));
        seeds.Add("decode_fax_page", Prefixed({3, 0x42, 0x21, 90}, page));
        seeds.Add("decode_fax_page", Prefixed({7, 0x8C, 0xE0, 40}, page));
    }

    const Bytes kxf = MakeKxf({{text, 300}, {random, 40}});
    const Bytes faxTiff = MakeFaxTiff({{text, 300, true}, {alternating, 10, false}});
    TiffPageLayout fax;
    TiffPageLayout twoD = fax;
    twoD.t4Options = GROUP3OPT_2DENCODING;
    twoD.y = 98;
    TiffPageLayout group4 = fax;
    group4.compression = COMPRESSION_CCITTFAX4;
    TiffPageLayout grey{400, 60, 8, 1, COMPRESSION_PACKBITS, PHOTOMETRIC_MINISBLACK, 0, 400, 400};
    grey.fillOrder = FILLORDER_MSB2LSB;
    TiffPageLayout colour{300, 40, 8, 3, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 0, 300, 300};
    colour.fillOrder = FILLORDER_MSB2LSB;
    TiffPageLayout lzw{300, 40, 8, 3, COMPRESSION_LZW, PHOTOMETRIC_RGB, 0, 200, 200};
    lzw.fillOrder = FILLORDER_MSB2LSB;
    lzw.rowsPerStrip = 8;
    const Bytes libtiffFax = LibtiffFile(scratch, {fax, twoD, group4});
    const Bytes libtiffMixed = LibtiffFile(scratch, {grey, colour, lzw});

    seeds.Add("read_fax_block_info", Prefixed({0, 1}, kxf));
    seeds.Add("read_fax_block_info", Prefixed({0, 0x12}, kxf));
    seeds.Add("read_fax_block_info", Prefixed({1, 2}, faxTiff));
    seeds.Add("read_fax_block_info", Prefixed({4, 1}, faxTiff));
    seeds.Add("read_fax_block_info", Prefixed({1, 3}, libtiffFax));

    for (const Bytes& file : {faxTiff, libtiffFax, libtiffMixed}) {
        seeds.Add("tiff_page_loader", Prefixed({0x00}, file));
        seeds.Add("tiff_page_loader", Prefixed({0x51}, file));
        seeds.Add("tiff_page_loader", Prefixed({0x62}, file));
    }

    for (const Bytes& file : {SuitePdf(scratch, {fax, twoD}), SuitePdf(scratch, {grey, colour})}) {
        if (file.empty()) {
            std::fprintf(stderr, "kx_fuzz_seeds: the PDF writer made no file\n");
            return 1;
        }
        seeds.Add("pdf_reader", Prefixed({0x00}, file));
        seeds.Add("pdf_reader", Prefixed({0x01}, file));
    }

    seeds.Add("job_stream", Prefixed({0}, JobStream(false)));
    seeds.Add("job_stream", Prefixed({1}, JobStream(true)));

    fs::remove_all(scratch);
    return 0;
}
