// The engine's row decoder against libtiff's Group 3 decoder on the same coded strip, in the same
// binary: an A4 fine page (1728 x 2286) coded by libtiff two-dimensionally (MR, K = 4 as libtiff
// writes it) and one-dimensionally, a typed-text page and the worst case (every pixel toggles).
// libtiff reads its file through a memory mapping, so neither side spends time on the disk.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

#include "kxcore32/documents/tests/fax_fixtures.h"
#include "kxdrv32/fax/t4_row_decoder.h"
#include "kxdrv32/fax/tests/page_fixtures.h"

namespace fax {
namespace {

using kxcore32::testing::Raster;
using kxcore32::testing::TempFolder;

constexpr int kA4FineRows = 2286;

const Raster& Page(int64_t kind) {
    static const Raster text = kxcore32::testing::TextRaster(kA4FineRows);
    // libtiff's run buffer cannot take the alternating line that starts black.
    static const Raster worst = kxcore32::testing::AlternatingRaster(kA4FineRows, false);
    return kind == 0 ? text : worst;
}

struct CodedPage {
    TempFolder folder;
    std::string path;
    testing::Bytes strip;  // least significant bit first, as the line carries it
};

// The page as one strip of a TIFF file written by libtiff, and that strip's bytes.
const CodedPage& Coded(int64_t kind, bool twoDimensional) {
    static CodedPage pages[2][2];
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
    static const char* names[2][2] = {{"MH text", "MR text"}, {"MH worst", "MR worst"}};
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

BENCHMARK_CAPTURE(Ours, mr, true)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Libtiff, mr, true)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ours, mh, false)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Libtiff, mh, false)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fax
