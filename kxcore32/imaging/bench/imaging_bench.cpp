// The imaging hot paths on an A4 fine page (1728 x 2286): turning page bitmaps and rasters, the
// row coders of the picture export, and the smooth scaler that reduces pages for the viewers.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "kxcore32/imaging/imaging.h"
#include "kxcore32/imaging/tests/imaging_fixtures.h"
#include "kxcore32/kxcore32.h"

namespace kxcore32::testing {
namespace {

constexpr int kA4FineRows = 2286;

// The typed page as a 1-bit bitmap, made once.
HBITMAP PageBitmap() {
    static const HBITMAP page = [] {
        Raster raster = TextRaster(kA4FineRows);
        Picture picture = BlankPicture(1728, kA4FineRows);
        for (int y = 0; y < kA4FineRows; ++y) std::memcpy(&picture.bits[size_t(y) * kRowBytes], raster.Row(y), kRowBytes);
        return BitmapOf(picture);
    }();
    return page;
}

// The typed page as loader rows: 216 bytes, top-down, 1 = white.
const std::vector<uint8_t>& PageRows() {
    static const std::vector<uint8_t> rows = [] {
        Raster raster = TextRaster(kA4FineRows);
        std::vector<uint8_t> r(size_t(kA4FineRows) * kRowBytes);
        for (int y = 0; y < kA4FineRows; ++y)
            for (int i = 0; i < kRowBytes; ++i) r[size_t(y) * kRowBytes + i] = uint8_t(~raster.Row(y)[i]);
        return r;
    }();
    return rows;
}

void BitmapTurn(benchmark::State& state) {
    const auto options = int32_t(state.range(0));
    for (auto _ : state) {
        HBITMAP turned = 0;
        if (HBitmapRotate(PageBitmap(), &turned, options) <= 0) state.SkipWithError("turn failed");
        platform::DeleteBitmap(turned);
    }
    state.SetLabel(options == 0x01 ? "half turn" : "quarter turn");
    state.SetItemsProcessed(state.iterations());
}

void RasterTurn(benchmark::State& state) {
    const auto options = int32_t(state.range(0));
    const std::vector<uint8_t>& rows = PageRows();
    std::vector<uint8_t> target(size_t(TurnedRowBytes(kA4FineRows)) * (1728 + 15) + rows.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(Rotate(target.data(), rows.data(), 1728, kA4FineRows, options));
        benchmark::ClobberMemory();
    }
    state.SetLabel(options == 0x01 ? "half turn" : "quarter turn");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}

// Every row of the page through one export coder.
void ExportRows(benchmark::State& state) {
    const auto mode = int32_t(state.range(0));
    const std::vector<uint8_t>& rows = PageRows();
    std::vector<uint8_t> out(2 * kRowBytes + 8);
    for (auto _ : state) {
        size_t written = 0;
        for (int y = 0; y < kA4FineRows; ++y) {
            const uint8_t* row = rows.data() + size_t(y) * kRowBytes;
            const uint8_t* end = mode == 0 ? PcxRleEncode(out.data(), row, kRowBytes)
                                           : EncodeExportRow(out.data(), row, kRowBytes, mode);
            written += size_t(end - out.data());
        }
        benchmark::DoNotOptimize(written);
    }
    state.SetLabel(mode == 0 ? "PCX" : mode == kExportRowPackBits ? "PackBits" : "MH");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}

// The page reduced to half size into a 24-bit bitmap by the smooth scaler, and by the nearest
// pixel one.
void ScalePage(benchmark::State& state) {
    const bool smooth = state.range(0) == 0;
    HBITMAP target = CreateNeedBitmap(864, kA4FineRows / 2, 24, 0, 0);
    for (auto _ : state) {
        if (smooth) {
            StretchHBitmap2HBitmap(target, 0, 0, 864, kA4FineRows / 2, PageBitmap(), 0, 0, 1728, kA4FineRows);
        } else {
            StretchHBitmap2HBitmapH(target, 0, 0, 864, kA4FineRows / 2, PageBitmap(), 0, 0, 1728, kA4FineRows);
        }
    }
    platform::DeleteBitmap(target);
    state.SetLabel(smooth ? "area average" : "nearest pixel");
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BitmapTurn)->Arg(0x10)->Arg(0x01)->Unit(benchmark::kMicrosecond);
BENCHMARK(RasterTurn)->Arg(0x10)->Arg(0x01)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExportRows)->Arg(0)->Arg(kExportRowPackBits)->Arg(kExportRowModifiedHuffman)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScalePage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kxcore32::testing
