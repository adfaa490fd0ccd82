// The page line coder sending a page: decode the stored page, code every row again with the
// session's minimum line length, hand the lines on.
#include <benchmark/benchmark.h>

#include "kxdrv32/fax/page_line_coder.h"
#include "kxdrv32/fax/tests/page_fixtures.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

using testing::CountingOutput;

void SendPage(benchmark::State& state, const kxcore32::testing::Raster& page, int minLineBits, bool fineToNormal) {
    const testing::Bytes stored = testing::CodeSentPage(page);
    ScriptPort port;
    FaxSessionParams session;
    session.MinLineBits = minLineBits;
    session.ResolutionCode = 1;
    session.RemoteFine = fineToNormal ? 0 : 1;
    FaxLink link{port, session};
    FaxPageCounters counters;
    FaxPages pages{link, counters};
    CountingOutput output;
    pages.transferMode = kTransferSend;
    pages.modemOutput = &output;
    for (auto _ : state) {
        pages.counters.pageLines = 0;
        benchmark::DoNotOptimize(TransferPageScanlines(pages, stored.data(), int(stored.size())));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * page.rows);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stored.size()));
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A fine A4 page of typed text (2200 rows).
void BM_SendTextPage(benchmark::State& state) {
    SendPage(state, kxcore32::testing::TextRaster(2200), 0, false);
}
BENCHMARK(BM_SendTextPage);

// The same at 14400 bit/s with 40 ms scan time: every line padded to 576 bits.
void BM_SendTextPagePadded(benchmark::State& state) {
    SendPage(state, kxcore32::testing::TextRaster(2200), 576, false);
}
BENCHMARK(BM_SendTextPagePadded);

// Fine to a normal-resolution receiver: every second row goes out.
void BM_SendTextPageToNormal(benchmark::State& state) {
    SendPage(state, kxcore32::testing::TextRaster(2200), 0, true);
}
BENCHMARK(BM_SendTextPageToNormal);

// A dense page: random pixels, a tenth of them black.
void BM_SendDensePage(benchmark::State& state) {
    SendPage(state, kxcore32::testing::RandomRaster(1100, 5, 10), 0, false);
}
BENCHMARK(BM_SendDensePage);

}  // namespace
}  // namespace fax
