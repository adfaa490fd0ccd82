// The coders of the pages sent from bitmaps and of two-dimensional pages: MR rows against MH rows,
// a whole page bitmap (black and white, and colour dithered) to the coded lines of a session, and
// colour pages as JPEG data both ways with their CIELab conversions.
#include <benchmark/benchmark.h>
// libjpeg needs FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "kxdrv32/fax/bitmap_page_sender.h"
#include "kxcore32/tiffpdf/colour_fax_jpeg.h"
#include "kxcore32/tiffpdf/lab_samples.h"
#include "kxdrv32/fax/page_row_coder.h"
#include "kxdrv32/fax/tests/page_fixtures.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

using kxcore32::testing::Raster;

using testing::CountingOutput;
using kxcore32::BgrRowToLab;
using kxcore32::ColourJpegReader;
using kxcore32::ColourJpegWriter;
using kxcore32::LabRowToRgb;

// Dense rows: random edges that drift from row to row, as a photograph dithered to black and white.
Raster DenseRaster(int rows) {
    Raster r = kxcore32::testing::BlankRaster(rows);
    std::mt19937 rng(5);
    for (auto& byte : r.bits) byte = uint8_t(rng());
    return r;
}

void CodeRows(benchmark::State& state, const Raster& page, bool twoDimensional, int minBits) {
    uint8_t coded[kMaxCodedRowBytes];
    size_t bytes = 0;
    for (auto _ : state) {
        PageRowCoder coder(twoDimensional, 4);
        bytes = 0;
        for (int y = 0; y < page.rows; ++y) {
            bytes += size_t(coder.Code(const_cast<Raster&>(page).Row(y), coded, minBits) - coded);
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * page.rows);
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["coded KB"] = double(bytes) / 1024;
}

// A fine A4 page of typed text (2200 rows).
void BM_MhCodeTextPage(benchmark::State& state) { CodeRows(state, kxcore32::testing::TextRaster(2200), false, 0); }
void BM_MrCodeTextPage(benchmark::State& state) { CodeRows(state, kxcore32::testing::TextRaster(2200), true, 0); }
// At 14400 bit/s with 40 ms scan time every line is padded to 564 bits.
void BM_MrCodeTextPagePadded(benchmark::State& state) { CodeRows(state, kxcore32::testing::TextRaster(2200), true, 552); }
void BM_MhCodeDensePage(benchmark::State& state) { CodeRows(state, DenseRaster(2200), false, 0); }
void BM_MrCodeDensePage(benchmark::State& state) { CodeRows(state, DenseRaster(2200), true, 0); }
BENCHMARK(BM_MhCodeTextPage);
BENCHMARK(BM_MrCodeTextPage);
BENCHMARK(BM_MrCodeTextPagePadded);
BENCHMARK(BM_MhCodeDensePage);
BENCHMARK(BM_MrCodeDensePage);

// A page bitmap of 1728 x 2200 (bottom-up): the text page as 1-bit rows (1 = white), or a colour
// picture of smooth bands with text on it.
std::vector<uint8_t> PageBitmap(int bitsPerPixel, int rows, int* rowBytes) {
    const Raster text = kxcore32::testing::TextRaster(rows);
    *rowBytes = (1728 * bitsPerPixel / 8 + 3) & ~3;
    std::vector<uint8_t> bits(size_t(*rowBytes) * size_t(rows));
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = bits.data() + size_t(rows - 1 - y) * size_t(*rowBytes);
        const uint8_t* t = const_cast<Raster&>(text).Row(y);
        for (int x = 0; x < 1728; ++x) {
            const bool black = (t[x / 8] >> (7 - x % 8)) & 1;
            if (bitsPerPixel == 1) {
                if (!black) row[x / 8] = uint8_t(row[x / 8] | (0x80 >> (x % 8)));
            } else {
                row[x * 3] = black ? 0 : uint8_t(x / 8);
                row[x * 3 + 1] = black ? 0 : uint8_t(y / 10);
                row[x * 3 + 2] = black ? 0 : uint8_t(255 - x / 8);
            }
        }
    }
    return bits;
}

void SendBitmap(benchmark::State& state, int bitsPerPixel, bool twoDimensional, uint32_t colourFlags = 0) {
    constexpr int kRows = 2200;
    int rowBytes = 0;
    const std::vector<uint8_t> bits = PageBitmap(bitsPerPixel, kRows, &rowBytes);
    ScriptPort port;
    FaxSessionParams session;
    session.FineMode = 1;
    session.ResolutionCode = 1;
    session.MinLineBits = 0;
    if (twoDimensional) session.SessionFlags |= kSessionMr;
    session.SessionFlags |= colourFlags;
    FaxLink link{port, session};
    FaxPageCounters counters;
    FaxPages pages{link, counters};
    CountingOutput output;
    pages.modemOutput = &output;
    pages.settings.jpegQualityOut = 40;
    pages.calls.pageBitmapRows = [&](PageBitmapRows& rows) {
        rows.bits = bits.data();
        rows.width = 1728;
        rows.height = kRows;
        rows.rowBytes = rowBytes;
        rows.bitsPerPixel = bitsPerPixel;
        return true;
    };
    for (auto _ : state) benchmark::DoNotOptimize(SendBitmapPage(pages));
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SendBitmapPageMh(benchmark::State& state) { SendBitmap(state, 1, false); }
void BM_SendBitmapPageMr(benchmark::State& state) { SendBitmap(state, 1, true); }
void BM_SendColourBitmapPageDithered(benchmark::State& state) { SendBitmap(state, 24, false); }
BENCHMARK(BM_SendBitmapPageMh);
BENCHMARK(BM_SendBitmapPageMr);
BENCHMARK(BM_SendColourBitmapPageDithered);

// A colour page as JPEG: the sender's rows to Lab and the coder, the data into the output.
void BM_SendColourBitmapPageJpeg(benchmark::State& state) { SendBitmap(state, 24, false, kSessionColour | kSessionFullColour); }
void BM_SendColourBitmapPageJpegGrey(benchmark::State& state) { SendBitmap(state, 24, false, kSessionColour); }
BENCHMARK(BM_SendColourBitmapPageJpeg);
BENCHMARK(BM_SendColourBitmapPageJpegGrey);

// The receiver's decoding of such a page: JPEG rows out of the data, Lab back to RGB.
void BM_DecodeColourJpegPage(benchmark::State& state) {
    constexpr int kRows = 2200;
    int rowBytes = 0;
    const std::vector<uint8_t> bits = PageBitmap(24, kRows, &rowBytes);
    std::vector<uint8_t> data, lab(1728 * 3), rgb(1728 * 3);
    ColourJpegWriter writer([&](std::span<const uint8_t> bytes) {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return true;
    });
    writer.Start(1728, kRows, true, int(state.range(0)));
    for (int y = 0; y < kRows; ++y) {
        BgrRowToLab(bits.data() + size_t(kRows - 1 - y) * size_t(rowBytes), lab.data(), 1728);
        writer.WriteRow(lab.data());
    }
    writer.Finish();
    for (auto _ : state) {
        size_t at = 0;
        ColourJpegReader reader([&](uint8_t* buffer, size_t capacity) {
            const size_t n = std::min(capacity, data.size() - at);
            std::memcpy(buffer, data.data() + at, n);
            at += n;
            return n;
        });
        reader.Start();
        while (reader.ReadRgbRow(rgb.data()) == 1) benchmark::DoNotOptimize(rgb.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["coded KB"] = double(data.size()) / 1024;
}
BENCHMARK(BM_DecodeColourJpegPage)->Arg(40)->Arg(75)->Unit(benchmark::kMillisecond);

// The same page through libjpeg-turbo's own colour path, as cjpeg and djpeg run it: BGR rows in,
// converted to YCbCr and subsampled 2 x 2 by the library; decoded back to RGB rows. The same
// quality (the suite's default 40, and cjpeg's 75) and the same sampling as the colour fax page.

// The bottom-up BGR page coded by libjpeg-turbo into `*out` (its memory, reused across calls).
void EncodeBgrPageWithLibjpeg(const std::vector<uint8_t>& bits, int rowBytes, int rows, int quality,
                              unsigned char** out, unsigned long* size) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = 1728;
    info.image_height = rows;
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < rows; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(bits.data() + size_t(rows - 1 - y) * size_t(rowBytes));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
}

void BM_EncodeColourPageLibjpegRgb(benchmark::State& state) {
    constexpr int kRows = 2200;
    int rowBytes = 0;
    const std::vector<uint8_t> bits = PageBitmap(24, kRows, &rowBytes);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    for (auto _ : state) {
        EncodeBgrPageWithLibjpeg(bits, rowBytes, kRows, int(state.range(0)), &out, &size);
        benchmark::DoNotOptimize(out);
    }
    state.counters["coded KB"] = double(size) / 1024;
    std::free(out);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_EncodeColourPageLibjpegRgb)->Arg(40)->Arg(75)->Unit(benchmark::kMillisecond);

// Ours: the rows to CIELab on their way into the colour fax coder.
void BM_EncodeColourPageLab(benchmark::State& state) {
    constexpr int kRows = 2200;
    int rowBytes = 0;
    const std::vector<uint8_t> bits = PageBitmap(24, kRows, &rowBytes);
    size_t size = 0;
    for (auto _ : state) {
        size = 0;
        ColourJpegWriter writer([&](std::span<const uint8_t> bytes) {
            size += bytes.size();
            return true;
        });
        writer.Start(1728, kRows, true, int(state.range(0)));
        for (int y = 0; y < kRows; ++y) writer.WriteBgrRow(bits.data() + size_t(kRows - 1 - y) * size_t(rowBytes));
        writer.Finish();
    }
    state.counters["coded KB"] = double(size) / 1024;
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_EncodeColourPageLab)->Arg(40)->Arg(75)->Unit(benchmark::kMillisecond);

void BM_DecodeColourPageLibjpegRgb(benchmark::State& state) {
    constexpr int kRows = 2200;
    int rowBytes = 0;
    const std::vector<uint8_t> bits = PageBitmap(24, kRows, &rowBytes);
    unsigned char* coded = nullptr;
    unsigned long size = 0;
    EncodeBgrPageWithLibjpeg(bits, rowBytes, kRows, int(state.range(0)), &coded, &size);
    std::vector<uint8_t> rgb(1728 * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, coded, size);
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = rgb.data();
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(rgb.data());
    }
    std::free(coded);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_DecodeColourPageLibjpegRgb)->Arg(40)->Arg(75)->Unit(benchmark::kMillisecond);

// The conversions alone, one fax row a time.
void BM_BgrRowToLab(benchmark::State& state) {
    std::vector<uint8_t> bgr(1728 * 3), lab(1728 * 3);
    for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = uint8_t(i * 7);
    for (auto _ : state) {
        BgrRowToLab(bgr.data(), lab.data(), 1728);
        benchmark::DoNotOptimize(lab.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1728);
}
void BM_LabRowToRgb(benchmark::State& state) {
    std::vector<uint8_t> lab(1728 * 3), rgb(1728 * 3);
    for (size_t i = 0; i < lab.size(); ++i) lab[i] = uint8_t(i * 7);
    for (auto _ : state) {
        LabRowToRgb(lab.data(), rgb.data(), 1728);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1728);
}
BENCHMARK(BM_BgrRowToLab);
BENCHMARK(BM_LabRowToRgb);

}  // namespace
}  // namespace fax
