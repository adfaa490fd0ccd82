// The viewers' thumbnail: an A4 fine page (1728 x 2286) loaded as a bitmap and reduced 1:4 to 16
// greys, against libtiff's decode of the same file and a plain 4 x 4 box filter in the same
// binary. Both read the same TIFF file (from the page cache after the first run).
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <bit>
#include <cstring>
#include <vector>

#include "kxcore32/documents/tests/fax_fixtures.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32::testing {
namespace {

constexpr int kA4FineRows = 2286;
constexpr int kThumbWidth = 1728 / 4;
constexpr int kThumbRows = kA4FineRows / 4;

// The typed page in a TIFF file of the library's own subset, which libtiff reads as well.
const fs::path& PageFile() {
    static TempFolder folder;
    static const fs::path path = [] {
        fs::path p = folder / "page.tif";
        Raster page = TextRaster(kA4FineRows);
        WriteFile(p, MakeFaxTiff({TiffPage{CodePage(page), uint32_t(page.rows), true}}));
        return p;
    }();
    return path;
}

void LoadAndMash(benchmark::State& state) {
    const fs::path& path = PageFile();
    for (auto _ : state) {
        HBITMAP page = 0, thumb = 0;
        int64_t loaded = HBitmapFaxPageLoad(path.c_str(), &page, 1, 0);
        int32_t rows = HBitmapMash(kThumbWidth, 0, page, &thumb, 2);
        if (int32_t(loaded) != kA4FineRows || rows != kThumbRows) state.SkipWithError("unexpected page size");
        platform::DeleteBitmap(page);
        platform::DeleteBitmap(thumb);
    }
    state.SetItemsProcessed(state.iterations());
}

void LoadOnly(benchmark::State& state) {
    const fs::path& path = PageFile();
    for (auto _ : state) {
        HBITMAP page = 0;
        int64_t loaded = HBitmapFaxPageLoad(path.c_str(), &page, 1, 0);
        if (int32_t(loaded) != kA4FineRows) state.SkipWithError("unexpected page size");
        platform::DeleteBitmap(page);
    }
    state.SetItemsProcessed(state.iterations());
}

void MashOnly(benchmark::State& state) {
    HBITMAP page = 0;
    HBitmapFaxPageLoad(PageFile().c_str(), &page, 1, 0);
    for (auto _ : state) {
        HBITMAP thumb = 0;
        if (HBitmapMash(kThumbWidth, 0, page, &thumb, 2) != kThumbRows) state.SkipWithError("unexpected size");
        platform::DeleteBitmap(thumb);
    }
    platform::DeleteBitmap(page);
    state.SetItemsProcessed(state.iterations());
}

// libtiff's decode of the whole page, then every 4 x 4 box's black pixels as a level (at most
// 15), two pixels a byte.
void LibtiffAndBoxFilter(benchmark::State& state) {
    const fs::path& path = PageFile();
    TIFFSetWarningHandler(nullptr);
    std::vector<uint8_t> page(size_t(kA4FineRows) * 216);
    std::vector<uint8_t> thumb(size_t(kThumbRows) * (kThumbWidth / 2));
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        if (!tif) {
            state.SkipWithError("libtiff cannot open the page");
            break;
        }
        for (int y = 0; y < kA4FineRows; ++y) TIFFReadScanline(tif, page.data() + size_t(y) * 216, uint32_t(y), 0);
        TIFFClose(tif);
        for (int t = 0; t < kThumbRows; ++t) {
            const uint8_t* rows = page.data() + size_t(4 * t) * 216;
            uint8_t* out = thumb.data() + size_t(t) * (kThumbWidth / 2);
            for (int b = 0; b < 216; ++b) {
                // One byte of each of the four rows holds two boxes.
                uint32_t high = 0, low = 0;
                for (int r = 0; r < 4; ++r) {
                    high += uint32_t(std::popcount(unsigned(rows[r * 216 + b] & 0xF0)));
                    low += uint32_t(std::popcount(unsigned(rows[r * 216 + b] & 0x0F)));
                }
                out[b] = uint8_t((std::min(high, 15u) << 4) | std::min(low, 15u));
            }
        }
        benchmark::DoNotOptimize(thumb.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(LoadAndMash)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(MashOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibtiffAndBoxFilter)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kxcore32::testing
