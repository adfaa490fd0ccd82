// Tiff2Pdf of a 20-page fine fax as the engine receives it (in the process, and as whole processes
// beside tiff2pdf), of Group 4 faxes of 20 to 2000 pages copied through (the time a page must stay
// the same at every length), and the reader on the result.
// KX_PDF_BENCH_KEEP=FOLDER keeps the faxes (fax20.tif, g4-N.tif) there for whole-process comparisons.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdlib>
#include <map>

#include "kxcore32/documents/tests/fax_fixtures.h"
#include "kxcore32/tiffpdf/pdf_reader.h"
#include "kxcore32/tiffpdf/tiff_file.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32::testing {
namespace {

constexpr int kPages = 20;
// At the 196 lines per inch set for the Group 4 faxes this is a page of about 11.2 inches.
constexpr int kFineLines = 2200;

// Does nothing unless the variable is set. The folder must exist already: copy_file throws when it
// cannot write there, which ends the run.
void Keep(const fs::path& file) {
    if (const char* keep = std::getenv("KX_PDF_BENCH_KEEP")) {
        fs::copy_file(file, fs::path(keep) / file.filename(), fs::copy_options::overwrite_existing);
    }
}

// Builds the fax and converts it once. The PDF made here is the input of the two reader
// benchmarks, while the writer benchmarks use the TIFF and write to other names in the same
// folder.
struct FaxFixture {
    TempFolder folder;
    fs::path tif = folder / "fax20.tif";
    fs::path pdf = folder / "fax20.pdf";
    FaxFixture() {
        std::vector<TiffPage> pages;
        for (int i = 0; i < kPages; ++i) pages.push_back({CodePage(TextRaster(kFineLines, uint32_t(i + 1))), kFineLines, true});
        WriteFile(tif, MakeFaxTiff(pages));
        Keep(tif);
        Tiff2Pdf(pdf.c_str(), tif.c_str(), "From fax: 1", 0, 0);
    }
};

// Built on the first call and shared from then on. Each benchmark calls it before its loop, so the
// building is not timed.
FaxFixture& Fixture() {
    static FaxFixture fixture;
    return fixture;
}

// A Group 4 fax of `pages` fine pages, as scanners and other fax programs write them: twenty
// different text pages coded once by libtiff, repeated.
struct G4Fax {
    TempFolder folder;
    fs::path tif;
    explicit G4Fax(int pages) : tif(folder / ("g4-" + std::to_string(pages) + ".tif")) {
        // Coding happens once for the whole process. A 2000-page fax needs no more of it than a
        // 20-page one, because both repeat these strips.
        static const std::vector<std::vector<uint8_t>> coded = [] {
            std::vector<std::vector<uint8_t>> strips;
            for (int i = 0; i < 20; ++i) {
                std::vector<uint8_t> bits = TextRaster(kFineLines, uint32_t(i + 1)).bits;
                // The file and the messages are declared before the handle, so the handle is
                // destroyed first, while what it refers to still exists.
                MemoryTiffFile file;
                TiffMessages messages;
                TiffHandle handle = OpenMemoryTiff(&file, "w", &messages);
                TIFF* t = handle.get();
                TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
                TIFFSetField(t, TIFFTAG_IMAGELENGTH, kFineLines);
                TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
                TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
                TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
                // One strip holds the whole page, so strip 0 is all the image data there is.
                TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kFineLines);
                TIFFWriteEncodedStrip(t, 0, bits.data(), tmsize_t(bits.size()));
                // libtiff has coded the strip into the memory file by now. Its offset and length
                // cut out the bare Group 4 data, without the TIFF header around it.
                const uint64_t at = TIFFGetStrileOffset(t, 0), count = TIFFGetStrileByteCount(t, 0);
                strips.emplace_back(file.bytes.begin() + ptrdiff_t(at), file.bytes.begin() + ptrdiff_t(at + count));
            }
            return strips;
        }();
        TiffMessages messages;
        TiffHandle handle = OpenTiff(tif.c_str(), "w", &messages);
        TIFF* t = handle.get();
        for (int p = 0; p < pages; ++p) {
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, kFineLines);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kFineLines);
            TIFFSetField(t, TIFFTAG_XRESOLUTION, 204.0f);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, 196.0f);
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(p), uint16_t(pages));
            // The strips are used in turn: page 45, counted from 0, gets strip 45 % 20 = 5.
            const std::vector<uint8_t>& strip = coded[size_t(p) % coded.size()];
            // A raw write stores the bytes as they are, with no coding. They fit because width,
            // height, compression and photometric are the same as when the strip was coded. The
            // cast is there because libtiff takes a non-const pointer.
            TIFFWriteRawStrip(t, 0, const_cast<uint8_t*>(strip.data()), tmsize_t(strip.size()));
            // Ends this page and starts an empty directory, which is why the loop sets every field
            // again for the next page.
            TIFFWriteDirectory(t);
        }
        // Closes the file before it is copied, so that nothing is still waiting to be written.
        handle.reset();
        Keep(tif);
    }
};

// One fax for each page count, made when first asked for and kept until the process ends. The
// in-process and whole-process benchmarks of the same length therefore convert the same file.
G4Fax& G4Fixture(int pages) {
    static std::map<int, std::unique_ptr<G4Fax>> faxes;
    std::unique_ptr<G4Fax>& fax = faxes[pages];
    if (!fax) fax = std::make_unique<G4Fax>(pages);
    return *fax;
}

void BM_Tiff2PdfTwentyFinePages(benchmark::State& state) {
    FaxFixture& f = Fixture();
    fs::path out = f.folder / "out.pdf";
    for (auto _ : state) {
        if (Tiff2Pdf(out.c_str(), f.tif.c_str(), "From fax: 1", 0, 0) != 0) state.SkipWithError("Tiff2Pdf failed");
    }
    // The rate counts bytes of TIFF read, not bytes of PDF written.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(f.tif)));
}
BENCHMARK(BM_Tiff2PdfTwentyFinePages)->Unit(benchmark::kMillisecond);

// The time a page must not grow with the page count.
void BM_Tiff2PdfG4Pages(benchmark::State& state) {
    const int pages = int(state.range(0));
    G4Fax& f = G4Fixture(pages);
    fs::path out = f.folder / "out.pdf";
    for (auto _ : state) {
        if (Tiff2Pdf(out.c_str(), f.tif.c_str(), nullptr, 0, 0) != 0) state.SkipWithError("Tiff2Pdf failed");
    }
    // The inverted rate is time divided by millions of pages, which is microseconds a page. Ten
    // iterations of 200 pages in 4 seconds give 10 x 200 x 1e-6 = 0.002, and 4 / 0.002 = 2000.
    state.counters["us/page"] = benchmark::Counter(double(state.iterations()) * pages * 1e-6,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Tiff2PdfG4Pages)->Arg(20)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void RunProcesses(benchmark::State& state, const std::string& command, bool ours) {
    for (auto _ : state) {
        if (RunTool(command) != 0) {
            state.SkipWithError(ours ? "the writer's program failed" : "tiff2pdf failed or is not installed");
            // Leaves at the first failure, so a tool that is not installed is tried only once.
            break;
        }
    }
}

// Found from the running executable and not from the working directory, so the benchmark can be
// started from anywhere. This needs Linux's /proc.
fs::path Driver() { return fs::read_symlink("/proc/self/exe").parent_path() / "kxcore32_tiff2pdf_driver"; }

// Whole processes on the same fax, side by side: the writer as a program of its own (built beside
// this benchmark) and libtiff-tools' tiff2pdf.
void BM_WholeProcessTwentyFinePages(benchmark::State& state, bool ours) {
    FaxFixture& f = Fixture();
    fs::path out = f.folder / "process.pdf";
    // No subject is passed, so the driver gives the writer a null one, unlike the in-process
    // benchmark of the same fax.
    RunProcesses(state, ours ? Quote(Driver()) + " " + Quote(out) + " " + Quote(f.tif)
                             : "tiff2pdf -o " + Quote(out) + " " + Quote(f.tif), ours);
}
// The work is done in child processes, whose time the benchmark's own CPU clock does not count;
// only elapsed time is meaningful here.
BENCHMARK_CAPTURE(BM_WholeProcessTwentyFinePages, ours, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WholeProcessTwentyFinePages, tiff2pdf, false)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ours syncs the PDF before it reports it written; "tiff2pdf synced" is tiff2pdf with its output
// synced the same way after it.
void BM_WholeProcessG4(benchmark::State& state, int side) {
    G4Fax& f = G4Fixture(int(state.range(0)));
    fs::path out = f.folder / "process.pdf";
    const std::string tiff2pdf = "tiff2pdf -o " + Quote(out) + " " + Quote(f.tif);
    // Side 0 is the driver, 1 is tiff2pdf alone and 2 is tiff2pdf with a sync. The && skips the
    // sync after a failure, so the failing status still reaches RunProcesses.
    RunProcesses(state, side == 0 ? Quote(Driver()) + " " + Quote(out) + " " + Quote(f.tif)
                        : side == 1 ? tiff2pdf
                                    : tiff2pdf + " && sync " + Quote(out), side == 0);
}
BENCHMARK_CAPTURE(BM_WholeProcessG4, ours, 0)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WholeProcessG4, tiff2pdf, 1)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WholeProcessG4, tiff2pdfSynced, 2)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetPdfInfoTwentyPages(benchmark::State& state) {
    FaxFixture& f = Fixture();
    for (auto _ : state) {
        FaxPageInfo* records = nullptr;
        benchmark::DoNotOptimize(GetPdfInfo(f.pdf.c_str(), &records));
        // GetPdfInfo hands its records to the caller. They are freed in every round, so the time
        // includes the release and memory does not grow with the iterations.
        platform::LocalFree(records);
    }
}
BENCHMARK(BM_GetPdfInfoTwentyPages)->Unit(benchmark::kMicrosecond);

void BM_PdfPageLoadFinePage(benchmark::State& state) {
    FaxFixture& f = Fixture();
    for (auto _ : state) {
        HBITMAP bitmap = 0;
        benchmark::DoNotOptimize(pdf::PdfPageLoad(f.pdf.c_str(), &bitmap, 10, 0));
        // Each load creates a new bitmap that the caller owns; without this every iteration would
        // leave one behind.
        platform::DeleteBitmap(bitmap);
    }
}
BENCHMARK(BM_PdfPageLoadFinePage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kxcore32::testing
