// The viewers' drawing of an A4 fine page (1728 x 2286): the loaded raster put on a 24-bit
// context one to one, its half-size grey raster drawn with 16 greys, the page stretched to half
// size in bands, and the grey reduction of a colour page to black and white.
#include <benchmark/benchmark.h>

#include <vector>

#include "kxcore32/documents/tests/fax_fixtures.h"
#include "kxcore32/imaging/imaging.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32::testing {
namespace {

constexpr int kA4FineRows = 2286;

const fs::path& PageFile() {
    static TempFolder folder;
    static const fs::path path = [] {
        fs::path p = folder / "page.kxf";
        Raster page = TextRaster(kA4FineRows);
        WriteFile(p, MakeKxf({{CodePage(page), int16_t(page.rows)}}, true));
        return p;
    }();
    return path;
}

// A 24-bit bitmap and a context over it.
struct Screen {
    HBITMAP bitmap;
    BitmapDc dc;
    Screen(int32_t width, int32_t height) : bitmap(CreateNeedBitmap(width, height, 24, 0, 0)), dc(bitmap) {}
    ~Screen() { platform::DeleteBitmap(bitmap); }
};

// A raster block of the page loaders, freed at the end.
struct Loaded {
    HGLOBAL block = 0;
    Loaded(int32_t reduction, int32_t options) {
        BlindFaxPageLoad(PageFile().c_str(), &block, 1, reduction, 0, options);
    }
    ~Loaded() {
        if (block) platform::GlobalFree(block);
    }
};

void DrawLoadedPage(benchmark::State& state) {
    const auto reduction = int32_t(state.range(0));
    const int32_t flags = reduction == 1 ? 0 : 0x02;
    Loaded page(reduction, flags);
    Screen screen(1728 / reduction + 1, kA4FineRows / reduction + 1);
    HBRUSH white = platform::CreateSolidBrush(0xFFFFFF);
    if (!page.block) state.SkipWithError("the page did not load");
    for (auto _ : state) {
        BlindDrawFaxPage(screen.dc.get(), page.block, reduction, kA4FineRows / reduction, 0, 0, 0,
                         kA4FineRows / reduction, white, 17, flags | 0x04);
    }
    platform::DeleteObject(white);
    state.SetLabel(reduction == 1 ? "black and white, 1:1" : "16 greys");
    state.SetItemsProcessed(state.iterations());
}

void LoadAndDrawGreyHalf(benchmark::State& state) {
    Screen screen(865, kA4FineRows / 2 + 1);
    for (auto _ : state) {
        Loaded page(2, 0x02);
        BlindDrawFaxPage(screen.dc.get(), page.block, 2, kA4FineRows / 2, 0, 0, 0, kA4FineRows / 2, 0, 17, 0x02);
    }
    state.SetItemsProcessed(state.iterations());
}

void StretchPageInBands(benchmark::State& state) {
    Raster raster = TextRaster(kA4FineRows);
    for (uint8_t& byte : raster.bits) byte = uint8_t(~byte);
    Screen screen(864, kA4FineRows / 2);
    platform::SetStretchBltMode(screen.dc.get(), platform::kHalftone);
    for (auto _ : state) {
        StretchBitmapBuf(screen.dc.get(), 0, 0, 864, kA4FineRows / 2, raster.bits.data(), 0, 0, 1728, kA4FineRows,
                         platform::kSrcCopy);
    }
    state.SetItemsProcessed(state.iterations());
}

// A colour A4 page at 200 dpi (1654 x 2339) to grey, then to 1 bit by error diffusion or by the
// ordered dither, row after row as the export and the joining do.
void ColourPageToBlackAndWhite(benchmark::State& state) {
    const bool diffusion = state.range(0) == 0;
    constexpr int32_t kWidth = 1654, kRows = 2339;
    constexpr size_t kPixels = kWidth;
    std::vector<uint8_t> pixels(kPixels * 3);
    for (int32_t i = 0; i < kWidth * 3; ++i) pixels[size_t(i)] = uint8_t(i * 7 % 251);
    std::vector<uint8_t> grey(kPixels), out((kPixels + 7) / 8);
    std::vector<int16_t> values(kPixels), next(kPixels);
    for (auto _ : state) {
        for (int32_t y = 0; y < kRows; ++y) {
            if (diffusion) {
                RGB2GrayW(next.data(), pixels.data(), kWidth, 45);
                Gray2BW(out.data(), values.data(), intptr_t(next.data()), 0, kWidth, 0);
                values.swap(next);
            } else {
                RGB2Gray(grey.data(), pixels.data(), kWidth);
                Gray2BW(out.data(), grey.data(), y, 1, kWidth, 0);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(diffusion ? "error diffusion" : "ordered dither");
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(DrawLoadedPage)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadAndDrawGreyHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(StretchPageInBands)->Unit(benchmark::kMicrosecond);
BENCHMARK(ColourPageToBlackAndWhite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kxcore32::testing
