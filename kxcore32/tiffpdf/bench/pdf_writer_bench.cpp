// Tiff2Pdf of a 20-page fine fax as the engine receives it (in the process, and as whole processes
// beside tiff2pdf), and the reader on the result.
// KX_PDF_BENCH_KEEP=FOLDER keeps the fax (fax20.tif) there for whole-process comparisons.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "kxcore32/documents/tests/fax_fixtures.h"
#include "kxcore32/tiffpdf/pdf_reader.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32::testing {
namespace {

constexpr int kPages = 20;
constexpr int kFineLines = 2200;

struct FaxFixture {
    TempFolder folder;
    fs::path tif = folder / "fax20.tif";
    fs::path pdf = folder / "fax20.pdf";
    FaxFixture() {
        std::vector<TiffPage> pages;
        for (int i = 0; i < kPages; ++i) pages.push_back({CodePage(TextRaster(kFineLines, uint32_t(i + 1))), kFineLines, true});
        WriteFile(tif, MakeFaxTiff(pages));
        if (const char* keep = std::getenv("KX_PDF_BENCH_KEEP")) fs::copy_file(tif, fs::path(keep) / "fax20.tif", fs::copy_options::overwrite_existing);
        Tiff2Pdf(pdf.c_str(), tif.c_str(), "From fax: 1", 0, 0);
    }
};

FaxFixture& Fixture() {
    static FaxFixture fixture;
    return fixture;
}

void BM_Tiff2PdfTwentyFinePages(benchmark::State& state) {
    FaxFixture& f = Fixture();
    fs::path out = f.folder / "out.pdf";
    for (auto _ : state) {
        if (Tiff2Pdf(out.c_str(), f.tif.c_str(), "From fax: 1", 0, 0) != 0) state.SkipWithError("Tiff2Pdf failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(f.tif)));
}
BENCHMARK(BM_Tiff2PdfTwentyFinePages)->Unit(benchmark::kMillisecond);

// Whole processes on the same fax, side by side: the writer as a program of its own (built beside
// this benchmark) and libtiff-tools' tiff2pdf.
void BM_WholeProcessTwentyFinePages(benchmark::State& state, bool ours) {
    FaxFixture& f = Fixture();
    fs::path out = f.folder / "process.pdf";
    fs::path driver = fs::read_symlink("/proc/self/exe").parent_path() / "kxcore32_tiff2pdf_driver";
    std::string command = ours ? Quote(driver) + " " + Quote(out) + " " + Quote(f.tif)
                               : "tiff2pdf -o " + Quote(out) + " " + Quote(f.tif);
    for (auto _ : state) {
        if (RunTool(command) != 0) {
            state.SkipWithError(ours ? "the writer's program failed" : "tiff2pdf failed or is not installed");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_WholeProcessTwentyFinePages, ours, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WholeProcessTwentyFinePages, tiff2pdf, false)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetPdfInfoTwentyPages(benchmark::State& state) {
    FaxFixture& f = Fixture();
    for (auto _ : state) {
        FaxPageInfo* records = nullptr;
        benchmark::DoNotOptimize(GetPdfInfo(f.pdf.c_str(), &records));
        platform::LocalFree(records);
    }
}
BENCHMARK(BM_GetPdfInfoTwentyPages)->Unit(benchmark::kMicrosecond);

void BM_PdfPageLoadFinePage(benchmark::State& state) {
    FaxFixture& f = Fixture();
    for (auto _ : state) {
        HBITMAP bitmap = 0;
        benchmark::DoNotOptimize(pdf::PdfPageLoad(f.pdf.c_str(), &bitmap, 10, 0));
        platform::DeleteBitmap(bitmap);
    }
}
BENCHMARK(BM_PdfPageLoadFinePage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kxcore32::testing
