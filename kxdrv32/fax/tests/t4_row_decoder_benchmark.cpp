// The engine's row decoder against libtiff's Group 3 decoder on the same coded strip, and the
// engine's MR row coder against libtiff's coder, in the same binary: an A4 fine page (1728 x 2286)
// coded two-dimensionally (MR, K = 4 as libtiff writes it) and one-dimensionally, a typed-text
// page, random dots (a tenth of the pixels black) and the worst case (every pixel toggles).
// libtiff reads its file through a memory mapping and writes to memory, so neither side spends
// time on the disk. Both sides decode the same pixels and code the same bytes; a run that finds
// otherwise fails. Compare with interleaved repetitions and their medians:
//   fax_row_decoder_benchmark --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//                             --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

#include "kxcore32/documents/tests/fax_fixtures.h"
#include "kxcore32/tiffpdf/tiff_file.h"
#include "kxdrv32/fax/page_row_coder.h"
#include "kxdrv32/fax/t4_row_decoder.h"
#include "kxdrv32/fax/tests/page_fixtures.h"

namespace fax {
namespace {

using kxcore32::testing::Raster;
using kxcore32::testing::TempFolder;

constexpr int kA4FineRows = 2286;

const Raster& Page(int64_t kind) {
    static const Raster text = kxcore32::testing::TextRaster(kA4FineRows);
    static const Raster dots = kxcore32::testing::RandomRaster(kA4FineRows, 5, 10);
    // libtiff's run buffer cannot take the alternating line that starts black.
    static const Raster worst = kxcore32::testing::AlternatingRaster(kA4FineRows, false);
    return kind == 0 ? text : kind == 1 ? dots : worst;
}

struct CodedPage {
    TempFolder folder;
    std::string path;
    testing::Bytes strip;  // least significant bit first, as the line carries it
};

// The page as one strip of a TIFF file written by libtiff, and that strip's bytes.
const CodedPage& Coded(int64_t kind, bool twoDimensional) {
    static CodedPage pages[3][2];
    CodedPage& page = pages[kind][twoDimensional];
    if (page.strip.empty()) {
        page.path = (page.folder / "page.tif").string();
        page.strip = testing::LibtiffCode(page.path, Page(kind), twoDimensional);
    }
    return page;
}

class StripInput : public CodedInput {
public:
    explicit StripInput(const std::vector<uint8_t>& strip) : strip_(strip) {}
    int Refill(const uint8_t** data, size_t* size) override {
        if (given_) return kInputEnded;
        given_ = true;
        *data = strip_.data();
        *size = strip_.size();
        return 0;
    }

private:
    const std::vector<uint8_t>& strip_;
    bool given_ = false;
};

const char* Name(int64_t kind, bool twoDimensional) {
    static const char* names[3][2] = {{"MH text", "MR text"}, {"MH dots", "MR dots"}, {"MH alternating", "MR alternating"}};
    return names[kind][twoDimensional];
}

void Ours(benchmark::State& state, bool twoDimensional) {
    const Raster& raster = Page(state.range(0));
    const CodedPage& page = Coded(state.range(0), twoDimensional);
    std::vector<uint8_t> pixels(raster.bits.size());
    alignas(8) uint8_t row[kRowBufferBytes];
    for (auto _ : state) {
        StripInput input(page.strip);
        T4RowDecoder decoder(input, 1728);
        for (int y = 0; y < raster.rows; ++y) {
            decoder.DecodeTiffRow(row, twoDimensional);
            std::memcpy(pixels.data() + size_t(y) * kRowBytes, row, kRowBytes);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    if (pixels != raster.bits) state.SkipWithError("the row decoder decoded other pixels");
    state.SetLabel(Name(state.range(0), twoDimensional));
    state.SetItemsProcessed(state.iterations() * raster.rows);
}

void Libtiff(benchmark::State& state, bool twoDimensional) {
    const Raster& raster = Page(state.range(0));
    const CodedPage& page = Coded(state.range(0), twoDimensional);
    std::vector<uint8_t> pixels(raster.bits.size());
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(page.path.c_str(), "r");
        for (int y = 0; y < raster.rows; ++y) TIFFReadScanline(tif, pixels.data() + size_t(y) * kRowBytes, uint32_t(y), 0);
        TIFFClose(tif);
        benchmark::DoNotOptimize(pixels.data());
    }
    if (pixels != raster.bits) state.SkipWithError("libtiff decoded other pixels");
    state.SetLabel(Name(state.range(0), twoDimensional));
    state.SetItemsProcessed(state.iterations() * raster.rows);
}

// libtiff's MR coding of the page with its EOLs byte-aligned, as ours are, in memory.
kxcore32::MemoryTiffFile LibtiffMr(const Raster& raster) {
    static kxcore32::TiffMessages messages;
    kxcore32::MemoryTiffFile file;
    TIFF* tif = kxcore32::OpenMemoryTiff(&file, "w", &messages).release();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1728);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, raster.rows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 196.0f);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, raster.rows);
    uint8_t row[kRowBytes];
    for (int y = 0; y < raster.rows; ++y) {
        std::memcpy(row, raster.Row(y), kRowBytes);
        TIFFWriteScanline(tif, row, uint32_t(y), 0);
    }
    TIFFClose(tif);
    return file;
}

// The MR coder of pages sent: an EOL, then every row with its tag bit and its EOL. libtiff's strip
// is an EOL and tag before every row: the same bytes once ours loses its last EOL, libtiff's last
// byte filled with the 0 bits that EOL starts with.
void OursCodeMr(benchmark::State& state) {
    const Raster& raster = Page(state.range(0));
    std::vector<uint8_t> coded(size_t(raster.rows) * kMaxCodedRowBytes);
    size_t size = 0;
    for (auto _ : state) {
        PageRowCoder coder(true, 4);
        uint8_t* out = coded.data();
        *out++ = 0x00;
        *out++ = 0x80;
        for (int y = 0; y < raster.rows; ++y) out = coder.Code(raster.Row(y), out, 0);
        size = size_t(out - coded.data());
        benchmark::DoNotOptimize(coded.data());
    }
    static kxcore32::TiffMessages messages;
    kxcore32::MemoryTiffFile file = LibtiffMr(raster);
    TIFF* tif = kxcore32::OpenMemoryTiff(&file, "r", &messages).release();
    std::vector<uint8_t> strip(size_t(TIFFRawStripSize(tif, 0)));
    TIFFReadRawStrip(tif, 0, strip.data(), tmsize_t(strip.size()));
    TIFFClose(tif);
    bool same = size >= strip.size() + 1 && coded[size - 1] == 0x80 &&
                std::equal(strip.begin(), strip.end(), coded.begin());
    for (size_t i = strip.size(); same && i + 1 < size; ++i) same = coded[i] == 0;
    if (!same) state.SkipWithError("the row coder coded other bytes than libtiff");
    state.SetLabel(Name(state.range(0), true));
    state.SetItemsProcessed(state.iterations() * raster.rows);
}

void LibtiffCodeMr(benchmark::State& state) {
    const Raster& raster = Page(state.range(0));
    for (auto _ : state) {
        kxcore32::MemoryTiffFile file = LibtiffMr(raster);
        benchmark::DoNotOptimize(file.bytes.data());
    }
    state.SetLabel(Name(state.range(0), true));
    state.SetItemsProcessed(state.iterations() * raster.rows);
}

BENCHMARK_CAPTURE(Ours, mr, true)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Libtiff, mr, true)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ours, mh, false)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Libtiff, mh, false)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursCodeMr)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibtiffCodeMr)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fax
