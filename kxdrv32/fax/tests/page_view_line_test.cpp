// The page view during real fax calls on the faxsim bench: a reader in the role of the engine
// controller maps the line's published view while a page is sent or received, collects its rows
// as they arrive, and the rows are compared with the page reduced here, from libtiff's decoding
// of the page, by the rules of the view (16 grey levels over groups of fax lines).
#include <gtest/gtest.h>
#include <spandsp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/page_view.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/tests/line_session_fixture.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"

namespace fax {
namespace {

constexpr int kPageRows = 240;

using GreyRows = std::vector<std::vector<uint8_t>>;  // display line 1 first

// What a reader saw of one page's view: the rows it found, in the view's order.
struct SeenPage {
    int32_t scale = 0, capacity = 0, lines = 0;
    GreyRows rows;
};

// Maps "MovraFax_View1" whenever it exists and copies every new row the moment the view's count
// says it is there, as the engine controller does. One entry per creation tick.
class ViewReader {
public:
    ViewReader() : thread_([this] { Run(); }) {}
    ~ViewReader() {
        stop_ = true;
        thread_.join();
    }
    std::vector<SeenPage> Pages() {
        std::lock_guard lock(mutex_);
        std::vector<SeenPage> pages;
        for (auto& [tick, page] : pages_) pages.push_back(page);
        return pages;
    }

private:
    void Run() {
        platform::SharedMemory view;
        uint32_t tick = 0;
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!view.mapped() && !view.Open(PageViewName(1, false))) continue;
            auto* head = static_cast<PageViewShared*>(view.data());
            const uint32_t now = PageViewWord(head, offsetof(PageViewShared, creationTick)).load(std::memory_order_acquire);
            if (now == 0) {
                // Closed: the rows the engine drew last are still there; take them, then let go
                // (a new page makes a new view).
                if (tick != 0) {
                    TakeRows(head, tick);
                    view.Unmap();
                }
                tick = 0;
                continue;
            }
            tick = now;
            TakeRows(head, tick);
        }
    }

    void TakeRows(PageViewShared* head, uint32_t tick) {
        {
            const int32_t n = int32_t(PageViewWord(head, offsetof(PageViewShared, linesDrawn)).load(std::memory_order_acquire));
            const int32_t scale = head->scale, capacity = head->capacity;
            if (n <= 0 || scale <= 0 || capacity <= 0) return;
            const int32_t rowBytes = GreyViewRowBytes(scale);
            std::lock_guard lock(mutex_);
            SeenPage& page = pages_[tick];
            page.scale = scale;
            page.capacity = capacity;
            if (n < page.lines) page.lines = 0, page.rows.clear();
            const uint8_t* image = PageViewImage(head);
            for (int32_t line = page.lines + 1; line <= n && line < capacity; ++line) {
                const uint8_t* row = image + size_t(capacity - line) * size_t(rowBytes);
                page.rows.emplace_back(row, row + rowBytes);
            }
            page.lines = n;
        }
    }

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<uint32_t, SeenPage> pages_;
    std::thread thread_;
};

// The view's reduction of a page, made here from libtiff's rows: the line coder gives the view the
// row before each one it codes, so the view sees a white row, then the page but its last row; it
// adds 2 to a count for every such row and completes a display line each time the count passes
// the scale's step, the line's levels made from the black pixels counted per column of `scale`
// pixels since the line before.
GreyRows ReferenceView(const test::PageRows& page, int scale, bool fine) {
    int32_t step = 0, weight = 0;
    EXPECT_TRUE(ViewScrollSteps(scale, fine ? 1 : 0, &step, &weight));
    const int columns = (1728 + scale - 1) / scale;
    const int rowBytes = GreyViewRowBytes(scale);
    auto level = [&](int black) {
        switch (scale) {
        case 5: return std::min(black * 77 * 2 / 256, 15);
        case 8: return std::min(black / 4, 15);
        }
        ADD_FAILURE() << "no levels for scale " << scale;
        return 0;
    };
    std::vector<int> counts(size_t(columns), 0);
    GreyRows lines;
    auto complete = [&] {
        std::vector<uint8_t> out(size_t(rowBytes), 0);
        for (int c = 0; c < columns; ++c) out[size_t(c / 2)] |= uint8_t(c % 2 ? level(counts[size_t(c)]) : level(counts[size_t(c)]) << 4);
        lines.push_back(out);
        std::fill(counts.begin(), counts.end(), 0);
    };
    test::Row white(216, 0);
    int count = -1;
    for (size_t y = 0; y < page.size(); ++y) {
        const test::Row& row = y == 0 ? white : page[y - 1];
        count += 2;
        if (count >= 0) {
            count -= step;
            complete();
        }
        for (int x = 0; x < 1728; ++x)
            if (row[size_t(x / 8)] & (0x80 >> (x % 8))) ++counts[size_t(x / scale)];
    }
    return lines;
}

// The rows the reader saw match the reference line by line; the view may stop a line or two
// short of the reference (the page's last line is completed after the coder's last call).
void ExpectViewShowsPage(const SeenPage& seen, const GreyRows& reference, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_GE(int(seen.rows.size()), int(reference.size()) - 2);
    ASSERT_LE(seen.rows.size(), reference.size());
    int differing = 0;
    for (size_t line = 0; line < seen.rows.size(); ++line) {
        if (seen.rows[line] != reference[line] && differing++ < 3) ADD_FAILURE() << "display line " << line + 1 << " differs";
    }
    EXPECT_EQ(differing, 0);
    size_t darkBytes = 0;
    for (const auto& row : seen.rows) darkBytes += size_t(std::count_if(row.begin(), row.end(), [](uint8_t b) { return b != 0; }));
    EXPECT_GT(darkBytes, 100u) << "the page's picture is not blank";
}

using PageViewLine = test::LineSession;

TEST_F(PageViewLine, TheViewHoldsThePageBeingSentRowByRow) {
    platform::testing::IsolatedObjects objects;  // a view name of this test's own
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    Start({"--rx", folder_.File("remote.tif"), "--ident", "REMOTE 1"});
    ctx_->viewScale = 5;
    ViewReader reader;
    ASSERT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0);
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(RemoteResult().Number("completion"), T30_ERR_OK);
    bench_.WaitExit(20000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    const std::vector<SeenPage> pages = reader.Pages();
    ASSERT_EQ(pages.size(), 2u) << "one view a page";
    const bool fine = ctx_->faxSession.ResolutionCode != 0;
    for (int page = 1; page <= 2; ++page) {
        EXPECT_EQ(pages[size_t(page - 1)].scale, 5);
        ExpectViewShowsPage(pages[size_t(page - 1)], ReferenceView(test::ReadTiffPage(source, page), 5, fine),
                            "sent page " + std::to_string(page));
    }
    EXPECT_FALSE(platform::SharedMemoryInUse(PageViewName(1, false))) << "the view ends with the page";
}

TEST_F(PageViewLine, TheViewHoldsThePageBeingReceivedAtTheLinesScale) {
    platform::testing::IsolatedObjects objects;  // a view name of this test's own
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    Start({"--mode", "call", "--tx", source, "--ident", "REMOTE 2"});
    ctx_->viewScale = 8;
    ViewReader reader;
    ASSERT_EQ(gLineJobs.receiveFax(ctx_, kReceiveWaitForCall), 0);
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(RemoteResult().Number("completion"), T30_ERR_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    const std::string file = ctx_->session.receivedFile;
    ASSERT_EQ(test::TiffPageCount(file), 2);
    const std::vector<SeenPage> pages = reader.Pages();
    ASSERT_EQ(pages.size(), 2u) << "one view a page";
    const bool fine = ctx_->faxSession.ResolutionCode != 0;
    for (int page = 1; page <= 2; ++page) {
        EXPECT_EQ(pages[size_t(page - 1)].scale, 8);
        ExpectViewShowsPage(pages[size_t(page - 1)], ReferenceView(test::ReadTiffPage(source, page), 8, fine),
                            "received page " + std::to_string(page));
    }
    // The line record counts the fax lines of the page as the coder went.
    EXPECT_GT(ctx_->pageView.pageFaxLines.load(), kPageRows - 4);
}

}  // namespace
}  // namespace fax
