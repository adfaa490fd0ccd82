// The converter's hot path: a fine A4 page of text-like rows read from the job stream and coded
// into T.4 lines, and the same for 8-bit gray rows dithered first. Output goes to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <random>

#include "companions/prnbridge32/job_stream_writer.h"
#include "companions/prnbridge32/page_coder.h"
#include "companions/prnbridge32/print_job.h"
#include "kxcore32/kxcore32.h"

namespace {

using namespace prnbridge32;

constexpr uint32_t kRows = 2292;  // A4 at 196 lines per inch

std::string PageStream(int depth) {
    std::mt19937 random(3);
    JobStreamWriter w;
    w.Begin();
    w.StartPage(depth, 196);
    const size_t bytes = depth == 1 ? kFaxRowBytes : kFaxRowPixels;
    std::vector<uint8_t> row(bytes);
    for (uint32_t r = 0; r < kRows; ++r) {
        // Lines of "text": runs of dark strokes on white, blank space between lines.
        const bool ink = (r / 24) % 2 == 0;
        for (size_t i = 0; i < bytes; ++i) {
            const bool dark = ink && random() % 4 == 0;
            row[i] = depth == 1 ? (dark ? static_cast<uint8_t>(random()) : 0) : (dark ? 40 : 250);
        }
        if (ink) w.Row(r, row.data(), row.size());
    }
    const std::vector<uint8_t> blank(bytes, depth == 1 ? 0 : 0xFF);
    w.Row(kRows - 1, blank.data(), blank.size());
    return w.Take();
}

void CodePage(benchmark::State& state, int depth) {
    const std::string stream = PageStream(depth);
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    auto job = std::make_unique<PrintJobState>();
    for (auto _ : state) {
        *job = PrintJobState{};
        job->cod1 = &cod1;
        job->outputFd = sink;
        StartReaderOnBytes(job->reader, stream);
        benchmark::DoNotOptimize(CodeFaxPage(*job));
    }
    close(sink);
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetLabel("rows");
}

void BM_CodeBilevelPage(benchmark::State& state) { CodePage(state, 1); }
void BM_CodeGrayPage(benchmark::State& state) { CodePage(state, 8); }
BENCHMARK(BM_CodeBilevelPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeGrayPage)->Unit(benchmark::kMillisecond);

}  // namespace
