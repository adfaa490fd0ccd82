// The page preload: pages loaded ahead of the sender, handed over once, the passed ones deleted,
// a page being loaded awaited, and a stop that waits for the load in hand.
#include "kxdrv32/fax/page_preload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "kxcore32/documents/packed_fax_info.h"
#include "platform/gdi/bitmap.h"

namespace fax {
namespace {

using namespace std::chrono_literals;

constexpr int kPages = 6;

// A document of kPages pages whose page 4 is plain fax data and the others grey; loads are
// counted, and a page may be held inside its load until the test lets it go.
class FakeDocument {
public:
    PagePreload::Loaders Loaders() {
        PagePreload::Loaders l;
        l.pageInfo = [this](const std::string&, int page) -> int32_t {
            if (page > kPages) return int32_t(0x8000FFF6u);  // an error: no such page
            const uint32_t attribute = page == 4 ? FAX_ATTR_FINE : FAX_ATTR_GREY | FAX_ATTR_FINE;
            return int32_t((attribute << 24) | (uint32_t(kPages) << 16) | 100u);
        };
        l.load = [this](const std::string&, int page, bool cover) -> HBITMAP {
            std::unique_lock lock(mutex_);
            loads_.push_back(page);
            coverLoaded_ = coverLoaded_ || cover;
            released_.wait_for(lock, 20s, [&] { return !held_.count(page); });
            return platform::CreateDibSection(8, 8, 8, nullptr, 0, nullptr);
        };
        l.log = [this](const char* text) {
            std::lock_guard lock(mutex_);
            log_.push_back(text);
        };
        return l;
    }
    void Hold(int page) {
        std::lock_guard lock(mutex_);
        held_.insert(page);
    }
    void Release(int page) {
        {
            std::lock_guard lock(mutex_);
            held_.erase(page);
        }
        released_.notify_all();
    }
    std::vector<int> Loads() {
        std::lock_guard lock(mutex_);
        return loads_;
    }
    bool Logged(const std::string& text) {
        std::lock_guard lock(mutex_);
        for (const std::string& line : log_)
            if (line == text) return true;
        return false;
    }
    bool coverLoaded_ = false;

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::set<int> held_;
    std::vector<int> loads_;
    std::vector<std::string> log_;
};

// Waits (bounded) until the page has the state bits.
bool AwaitState(PagePreload& preload, int page, uint8_t bits) {
    for (int i = 0; i < 400; ++i) {
        if ((preload.State(page) & bits) == bits) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(PagePreload, PagesAreLoadedTwoAheadHandedOverOnceAndPlainPagesAreLeftToTheSender) {
    const size_t bitmapsBefore = platform::LiveBitmapCount();
    FakeDocument document;
    {
        PagePreload preload({"doc.tif", 1, kPages, true}, document.Loaders());
        ASSERT_TRUE(AwaitState(preload, 2, kPreloadReady));
        std::this_thread::sleep_for(400ms);  // more than a step: the thread stays two ahead
        EXPECT_EQ(document.Loads(), (std::vector<int>{1, 2}));
        EXPECT_TRUE(document.coverLoaded_) << "page 1 is the cover page";

        uint8_t attribute = 0;
        const HBITMAP first = preload.Take(1, &attribute);
        ASSERT_NE(first, 0u);
        EXPECT_EQ(attribute, FAX_ATTR_GREY | FAX_ATTR_FINE);
        platform::DeleteBitmap(first);
        EXPECT_EQ(preload.Take(1, &attribute, 5000), 0u) << "a page sent again is loaded by the sender";

        // At page 3 the thread goes on to 3 and 4; page 4 is plain fax data.
        ASSERT_NE(preload.Take(2, &attribute), 0u) << "ready since the start";
        ASSERT_TRUE(AwaitState(preload, 3, kPreloadReady));
        const HBITMAP third = preload.Take(3, &attribute);
        ASSERT_NE(third, 0u);
        platform::DeleteBitmap(third);
        ASSERT_TRUE(AwaitState(preload, 4, kPreloadNotNeeded));
        EXPECT_EQ(preload.Take(4, &attribute), 0u);
        EXPECT_EQ(preload.Take(257, &attribute), 0u);
    }
    // The second page's bitmap was taken and not deleted by the test: the caller owns it.
    EXPECT_EQ(platform::LiveBitmapCount(), bitmapsBefore + 1);
}

TEST(PagePreload, TheSenderWaitsForAPageBeingLoadedAndTheStopWaitsForTheLoad) {
    const size_t bitmapsBefore = platform::LiveBitmapCount();
    FakeDocument document;
    document.Hold(1);
    PagePreload preload({"doc.tif", 1, kPages, false}, document.Loaders());
    ASSERT_TRUE(AwaitState(preload, 1, kPreloadStarted));
    std::thread releaser([&] {
        std::this_thread::sleep_for(200ms);
        document.Release(1);
    });
    uint8_t attribute = 0;
    const HBITMAP first = preload.Take(1, &attribute, 20000);
    releaser.join();
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(document.Logged("**  Wait preloaded bitmap **"));
    platform::DeleteBitmap(first);

    // Page 2 is inside its load when the stop comes: the load ends, its bitmap is deleted.
    document.Hold(2);
    ASSERT_TRUE(AwaitState(preload, 2, kPreloadStarted));
    std::thread late([&] {
        std::this_thread::sleep_for(200ms);
        document.Release(2);
    });
    preload.Stop();
    late.join();
    EXPECT_FALSE(preload.Running());
    EXPECT_EQ(preload.Take(2, &attribute), 0u);
    EXPECT_TRUE(document.Logged("**  Delete preloaded bitmap for page 2 **"));
    EXPECT_TRUE(document.Logged("**  Preloading bitmap stopped **"));
    EXPECT_EQ(platform::LiveBitmapCount(), bitmapsBefore);
}

TEST(PagePreload, PassedPagesAreDeletedAndAFailedLoadIsNotAwaited) {
    FakeDocument document;
    PagePreload::Loaders loaders = document.Loaders();
    auto load = loaders.load;
    loaders.load = [load](const std::string& file, int page, bool cover) -> HBITMAP {
        return page == 3 ? 0 : load(file, page, cover);
    };
    PagePreload preload({"doc.tif", 1, kPages, false}, std::move(loaders));
    ASSERT_TRUE(AwaitState(preload, 2, kPreloadReady));
    uint8_t attribute = 0;
    EXPECT_EQ(preload.Take(3, &attribute, 20000), 0u) << "its load fails";
    ASSERT_TRUE(AwaitState(preload, 3, kPreloadError));
    EXPECT_EQ(preload.Take(3, &attribute, 20000), 0u) << "a failed page is not awaited";
    for (int i = 0; i < 100 && preload.State(1) != 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(preload.State(1), 0) << "page 1 was passed: its bitmap is deleted";
    EXPECT_TRUE(document.Logged("**  Delete preloaded bitmap for page 1 **"));
    EXPECT_TRUE(document.Logged("**  Bitmap for page 3 preload ERROR !!**"));
}

}  // namespace
}  // namespace fax
