// The page view's share of a page's line coding: the reduction of every fax row into the view's
// grey rows and the copy of each new display line into the published view, against the same page
// coded with no view at all.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/page_view.h"
#include "kxdrv32/fax/engine_fax_line.h"
#include "kxdrv32/fax/page_line_coder.h"
#include "kxdrv32/fax/page_view_rows.h"
#include "kxdrv32/fax/tests/page_fixtures.h"
#include "kxdrv32/fax/tests/script_port.h"
#include "platform/testing/test_env.h"

namespace fax {
namespace {

using testing::CountingOutput;

// A fine page sent through the line coder with the line's view at `scale` (0: no view).
void SendWithView(benchmark::State& state, int scale) {
    platform::testing::IsolatedObjects objects;
    ResetEngineState();
    gEngine.lineSlots = 1;
    gEngine.lineMask = 1;
    if (AllocLineContexts() != 0) {
        state.SkipWithError("no line context");
        return;
    }
    LineContext* ctx = gEngine.contexts[1];
    const kxcore32::testing::Raster page = kxcore32::testing::TextRaster(2200);
    const testing::Bytes stored = testing::CodeSentPage(page);
    ScriptPort port;
    FaxSessionParams& session = ctx->faxSession;
    session.ResolutionCode = 1;
    session.RemoteFine = 1;
    FaxLink link{port, session};
    FaxPageCounters counters;
    FaxPages pages{link, counters};
    CountingOutput output;
    pages.transferMode = kTransferSend;
    pages.modemOutput = &output;
    EngineFaxLine line(link, ctx);
    if (scale) {
        ctx->viewScale = scale;
        line.AttachPages(&pages);
        FaxPages* p = &pages;
        pages.calls.drawReceivedLines = [ctx, p] { DrawReceivedLines(ctx, p->view.rowCounter, p->counters.pageLines); };
        line.ResetPageView();
        if (CreateViewMapping(ctx) != 0) {
            state.SkipWithError("no view");
            return;
        }
    }
    for (auto _ : state) {
        pages.counters.pageLines = 0;
        ctx->pageView.linesCopied = 0;
        benchmark::DoNotOptimize(TransferPageScanlines(pages, stored.data(), int(stored.size())));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * page.rows);
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    CloseViewMapping(ctx);
    FreeLineContexts();
    ResetEngineState();
}

void BM_SendPageNoView(benchmark::State& state) { SendWithView(state, 0); }
BENCHMARK(BM_SendPageNoView);

void BM_SendPageWithView(benchmark::State& state) { SendWithView(state, int(state.range(0))); }
BENCHMARK(BM_SendPageWithView)->Arg(3)->Arg(5)->Arg(8)->Arg(32);

// The reduction alone: one fine row of typed text into the grey rows at the scale.
void BM_ViewReductionRow(benchmark::State& state) {
    std::vector<uint8_t> image(294912);
    PageView view;
    view.active = 1;
    view.reduction = int32_t(state.range(0));
    view.grey = 1;
    view.totalRows = int32_t(image.size()) / GreyViewRowBytes(view.reduction);
    view.image = image.data();
    ViewScrollSteps(view.reduction, 1, &view.verticalPeriod, &view.rowWeight);
    const kxcore32::testing::Raster page = kxcore32::testing::TextRaster(2200);
    size_t y = 0;
    std::optional<ViewReduction> reduction(std::in_place, view, true);
    for (auto _ : state) {
        if (view.rowCounter >= view.totalRows - 2) reduction.emplace(view, true);
        reduction->AddRow(page.Row(int(y++ % size_t(page.rows))));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ViewReductionRow)->Arg(3)->Arg(5)->Arg(8)->Arg(32);

}  // namespace
}  // namespace fax
