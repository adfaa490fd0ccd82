// cod1 and the page decoder against libtiff's own CCITT Group 3 one-dimensional coder and decoder,
// on the same A4 fine page (1728 x 2286) in the same binary: a typed-text page, random dots (a tenth
// of the pixels black) and the worst case (every pixel toggles). libtiff works on memory here, so no
// disk time is measured on either side. Both coders give the same bytes, and both decoders the
// same pixels; a run that finds otherwise fails. Compare the two sides with interleaved
// repetitions and their medians:
//   kxcore32_t4_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//                     --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

#include "kxcore32/documents/fax_page_decoder.h"
#include "kxcore32/documents/t4_coder.h"
#include "kxcore32/documents/tests/fax_fixtures.h"
#include "kxcore32/tiffpdf/tiff_file.h"

namespace kxcore32::testing {
namespace {

constexpr int kA4FineRows = 2286;

const Raster& Page(int64_t kind) {
    static const Raster text = TextRaster(kA4FineRows);
    static const Raster dots = RandomRaster(kA4FineRows, 5, 10);
    // libtiff's run buffer cannot take the alternating line that starts black, so the worst case
    // starts white for both sides.
    static const Raster worst = AlternatingRaster(kA4FineRows, false);
    return kind == 0 ? text : kind == 1 ? dots : worst;
}

const char* PageName(int64_t kind) { return kind == 0 ? "text" : kind == 1 ? "dots" : "alternating"; }

using MemoryFile = MemoryTiffFile;

// The handle is the caller's to close.
TIFF* OpenMemory(MemoryFile& file, const char* mode) {
    static TiffMessages messages;
    return OpenMemoryTiff(&file, mode, &messages).release();
}

MemoryFile LibtiffEncode(const Raster& page) {
    MemoryFile file;
    TIFF* tif = OpenMemory(file, "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1728);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.rows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_FILLBITS);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.rows);
    std::vector<uint8_t> row(216);
    for (int y = 0; y < page.rows; ++y) {
        std::memcpy(row.data(), page.Row(y), 216);
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    return file;
}

// libtiff's strip is an EOL before every row, ours an EOL after every row: the same bytes once
// ours has an EOL in front, libtiff's last byte filled with the 0 bits our last EOL starts with.
bool SameAsLibtiff(const Raster& page, const uint8_t* ours, size_t size) {
    MemoryFile file = LibtiffEncode(page);
    TIFF* tif = OpenMemory(file, "rm");
    std::vector<uint8_t> strip(size_t(TIFFRawStripSize(tif, 0)));
    TIFFReadRawStrip(tif, 0, strip.data(), tmsize_t(strip.size()));
    TIFFClose(tif);
    std::vector<uint8_t> coded = {0x00, 0x80};
    coded.insert(coded.end(), ours, ours + size);
    if (coded.size() < strip.size() + 1 || coded.back() != 0x80) return false;
    for (size_t i = strip.size(); i + 1 < coded.size(); ++i) {
        if (coded[i] != 0) return false;
    }
    return std::equal(strip.begin(), strip.end(), coded.begin());
}

void Cod1Encode(benchmark::State& state) {
    const Raster& page = Page(state.range(0));
    std::vector<uint8_t> out(size_t(page.rows) * 1000);
    size_t bytes = 0;
    for (auto _ : state) {
        uint8_t* p = out.data();
        for (int y = 0; y < page.rows; ++y) p = t4::CodeLine(page.Row(y), 216, p, 0);
        bytes = size_t(p - out.data());
        benchmark::DoNotOptimize(out.data());
    }
    if (!SameAsLibtiff(page, out.data(), bytes)) state.SkipWithError("cod1 coded other bytes than libtiff");
    state.SetLabel(std::string(PageName(state.range(0))) + ", " + std::to_string(bytes) + " bytes");
    state.SetItemsProcessed(state.iterations() * page.rows);
}

void LibtiffEncodeG3(benchmark::State& state) {
    const Raster& page = Page(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        MemoryFile file = LibtiffEncode(page);
        bytes = file.bytes.size();
        benchmark::DoNotOptimize(file.bytes.data());
    }
    state.SetLabel(std::string(PageName(state.range(0))) + ", " + std::to_string(bytes) + " bytes with TIFF");
    state.SetItemsProcessed(state.iterations() * page.rows);
}

void DecodeFaxPageMemory(benchmark::State& state) {
    const Raster& page = Page(state.range(0));
    std::vector<uint8_t> data = CodePage(page);
    std::vector<uint8_t> raster(size_t(kA4FineRows + 32) * 216);
    for (auto _ : state) {
        int32_t rows = DecodeFaxPageData(data.data(), data.size(), true, raster.data(), 1, kA4FineRows + 32, 0, 0);
        benchmark::DoNotOptimize(rows);
        if (rows != kA4FineRows) state.SkipWithError("wrong row count");
    }
    // The raster has 1 for white.
    for (size_t i = 0; i < page.bits.size(); ++i) {
        if (uint8_t(~raster[i]) != page.bits[i]) {
            state.SkipWithError("decoded other pixels");
            break;
        }
    }
    state.SetLabel(PageName(state.range(0)));
    state.SetItemsProcessed(state.iterations() * page.rows);
}

// The exported path: the page read from a .kxf document block by block.
void FaxPageLoadFile(benchmark::State& state) {
    const Raster& page = Page(state.range(0));
    TempFolder folder;
    fs::path path = folder / "page.kxf";
    WriteFile(path, MakeKxf({{CodePage(page), int16_t(page.rows)}}));
    std::vector<uint8_t> raster(size_t(kA4FineRows + 32) * 216);
    for (auto _ : state) {
        int32_t rows = FaxPageLoad(path.c_str(), raster.data(), 1, 1, kA4FineRows + 32, 0, 0);
        benchmark::DoNotOptimize(rows);
        if (rows != kA4FineRows) state.SkipWithError("wrong row count");
    }
    state.SetLabel(PageName(state.range(0)));
    state.SetItemsProcessed(state.iterations() * page.rows);
}

void LibtiffDecodeG3(benchmark::State& state) {
    const Raster& page = Page(state.range(0));
    MemoryFile file = LibtiffEncode(page);
    std::vector<uint8_t> raster(size_t(kA4FineRows) * 216);
    for (auto _ : state) {
        TIFF* tif = OpenMemory(file, "rm");
        for (int y = 0; y < page.rows; ++y) TIFFReadScanline(tif, raster.data() + size_t(y) * 216, uint32_t(y), 0);
        TIFFClose(tif);
        benchmark::DoNotOptimize(raster.data());
    }
    if (std::memcmp(raster.data(), page.bits.data(), raster.size()) != 0) state.SkipWithError("libtiff decoded other pixels");
    state.SetLabel(PageName(state.range(0)));
    state.SetItemsProcessed(state.iterations() * page.rows);
}

BENCHMARK(Cod1Encode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibtiffEncodeG3)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeFaxPageMemory)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(FaxPageLoadFile)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibtiffDecodeG3)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kxcore32::testing
