/*
 * Loads the bitmaps of coming pages on a thread of its own while the line is sending. The thread
 * steps through the pages from the first one to send, records a state for each page it examines
 * and keeps finished bitmaps until the sender calls Take. Take also tells the thread how far the
 * sender has come, which opens the window for later pages and lets passed bitmaps be deleted. The
 * page positions, states and bitmaps are shared under one lock, which is released while a page is
 * being loaded. StartPagePreload and StopPagePreload tie one such object to the line.
 */
#include "kxdrv32/fax/page_preload.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/file_helpers.h"
#include "kxdrv32/fax/cover_page_bitmap.h"
#include "kxdrv32/fax/page_bitmap_loader.h"
#include "platform/gdi/bitmap.h"

namespace fax {
namespace {

constexpr auto kPreloadStep = std::chrono::milliseconds(300);
constexpr int kPagesAhead = 2;
// Memory that must stay available for a preload to start.
constexpr uint32_t kPreloadReserveKB = 51200;

}  // namespace

PagePreload::PagePreload(Document document, Loaders loaders)
    : document_(std::move(document)),
      loaders_(std::move(loaders)),
      current_(std::max(document_.firstPage, 1)),
      next_(current_),
      documentPages_(document_.pages) {
    // The thread starts in the constructor body, when all members are already initialised, since
    // Run uses them at once.
    thread_ = std::thread([this] { Run(); });
}

PagePreload::~PagePreload() { Stop(); }

// The text is cut to the buffer if too long. The log callback can run with the lock held, as Step
// and Take log from inside it.
void PagePreload::Log(const char* format, int page) {
    if (!loaders_.log) return;
    char text[96];
    std::snprintf(text, sizeof text, format, page);
    loaders_.log(text);
}

void PagePreload::Run() {
    Log("**  Preloading thread started **");
    try {
        std::unique_lock lock(lock_);
        while (!stop_) {
            lock.unlock();
            // Step takes the lock itself, so it is released around the call.
            Step();
            lock.lock();
            DeletePassed();
            // Only stop_ ends this pause early; a page change reported by Take is seen on the next
            // pass, at most 300 ms later.
            changed_.wait_for(lock, kPreloadStep, [this] { return stop_; });
        }
    } catch (const std::exception& e) {
        if (loaders_.log) loaders_.log((std::string("!! Preloading thread exception: ") + e.what()).c_str());
    } catch (...) {
        // An exception leaving the thread function would end the process, so a failed preload ends
        // only the preload. The lock taken inside the try block is already released here.
        if (loaders_.log) loaders_.log("!! Preloading thread exception");
    }
    {
        std::lock_guard lock(lock_);
        DeleteAll();
        // Clearing running_ under the lock and then notifying lets a waiting Take give up instead
        // of sitting out its full time.
        running_ = false;
    }
    Log("**  Preloading bitmap stopped **");
    changed_.notify_all();
}

// The page in hand: looked at and, when it needs a bitmap and is at most two pages ahead of the
// sender, loaded; or the next page taken once it has a state.
void PagePreload::Step() {
    int page;
    {
        std::lock_guard lock(lock_);
        page = next_;
        if (page > kPreloadMaxPage) return;
        if (states_[size_t(page)] != 0) {
            // Moving on uses a pass of its own: one pass gives page 1 its state, the next makes
            // page 2 the page in hand, and the one after looks at it.
            if (page < document_.pages) ++next_;
            return;
        }
        // With the sender on page 1, pages 1 and 2 are loaded, and page 3 waits until Take has
        // moved current_ to 2.
        if (page >= current_ + kPagesAhead) return;
    }
    const int32_t info = loaders_.pageInfo(document_.file, page);
    const bool cover = page == 1 && document_.startsWithCoverPage;
    uint8_t attribute = 0;
    bool needed = cover;
    if (PACKED_FAX_IS_ERROR(info) || info == 0) {
        // A page without usable information is not loaded, not even the cover page.
        needed = false;
    } else {
        attribute = uint8_t(PACKED_FAX_ATTRIBUTE(info));
        needed = needed || (attribute & ~FAX_ATTR_TIFF_PATH) > FAX_ATTR_FINE;
    }
    {
        std::lock_guard lock(lock_);
        if (PACKED_FAX_IS_ERROR(info) || info == 0) {
            // The error is stored without kPreloadStarted, so Take returns at once and the sender
            // loads the page itself.
            states_[size_t(page)] = kPreloadError;
            Log("**  Bitmap for page %d preload ERROR !!**", page);
            changed_.notify_all();
            return;
        }
        if (documentPages_ == 0) documentPages_ = int(PACKED_FAX_PAGES(info));
        attributes_[size_t(page)] = attribute;
        if (!needed) {
            states_[size_t(page)] = kPreloadNotNeeded;
            return;
        }
        // The state is set before the load begins, so that a Take arriving during the load knows
        // there is a bitmap worth waiting for.
        states_[size_t(page)] = kPreloadStarted;
    }
    Log("**  Preload bitmap for page %d started **", page);
    const HBITMAP bitmap = loaders_.load(document_.file, page, cover);
    std::lock_guard lock(lock_);
    if (bitmap) {
        bitmaps_[size_t(page)] = bitmap;
        // The bit is added, not assigned: Take needs kPreloadStarted to stay set beside it.
        states_[size_t(page)] |= kPreloadReady;
        Log("**  Preload bitmap for page %d stopped **", page);
    } else {
        states_[size_t(page)] |= kPreloadError;
        Log("**  Bitmap for page %d preload ERROR !!**", page);
    }
    changed_.notify_all();
}

// Bitmaps of the pages the sender has passed; the lock is held.
void PagePreload::DeletePassed() {
    // The sender's current page is left alone. A passed page whose bitmap was taken has an empty
    // slot and keeps its state; one never taken goes back to 0.
    for (int page = 1; page < current_ && page <= kPreloadMaxPage; ++page) {
        HBITMAP& bitmap = bitmaps_[size_t(page)];
        if (!bitmap) continue;
        platform::DeleteBitmap(bitmap);
        bitmap = 0;
        states_[size_t(page)] = 0;
        Log("**  Delete preloaded bitmap for page %d **", page);
    }
}

void PagePreload::DeleteAll() {
    for (size_t page = 0; page < bitmaps_.size(); ++page) {
        if (bitmaps_[page]) {
            platform::DeleteBitmap(bitmaps_[page]);
            bitmaps_[page] = 0;
            Log("**  Delete preloaded bitmap for page %d **", int(page));
        }
    }
    states_.fill(0);
}

// Returns 0 whenever the preload cannot supply the page, and the sender then loads it itself. A
// handle that is returned belongs to the caller.
HBITMAP PagePreload::Take(int page, uint8_t* attribute, int waitMs) {
    if (page < 1 || page > kPreloadMaxPage) return 0;
    std::unique_lock lock(lock_);
    if (!running_) return 0;
    current_ = page;
    // next_ only moves forward here: if the sender has overtaken the thread, the pages between are
    // skipped.
    if (next_ < page) next_ = page;
    changed_.notify_all();
    const uint8_t state = states_[size_t(page)];
    if (!(state & kPreloadStarted) || (state & (kPreloadError | kPreloadNotNeeded))) return 0;
    // A bitmap that was ready and taken (the page is sent again) is not awaited.
    if ((state & kPreloadReady) && !bitmaps_[size_t(page)]) return 0;
    if (!bitmaps_[size_t(page)]) {
        Log("**  Wait preloaded bitmap **");
        // The wait ends with the bitmap, a load error, the end of the thread or the timeout. After
        // a timeout, a bitmap that arrives late stays in its slot until the sender has passed the
        // page or the preload stops.
        changed_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
            return bitmaps_[size_t(page)] || (states_[size_t(page)] & kPreloadError) || !running_;
        });
    }
    const HBITMAP bitmap = bitmaps_[size_t(page)];
    if (!bitmap) return 0;
    Log("**  Get preloaded bitmap **");
    // Emptying the slot hands over ownership; otherwise DeletePassed or DeleteAll would delete a
    // bitmap the caller is using.
    bitmaps_[size_t(page)] = 0;
    if (attribute) *attribute = attributes_[size_t(page)];
    return bitmap;
}

uint8_t PagePreload::State(int page) {
    if (page < 0 || page > kPreloadMaxPage) return 0;
    std::lock_guard lock(lock_);
    return states_[size_t(page)];
}

void PagePreload::Stop() {
    {
        std::lock_guard lock(lock_);
        // The flag is set under the lock so that the thread cannot miss it between testing it and
        // starting to wait.
        stop_ = true;
    }
    changed_.notify_all();
    // This waits for a load in progress to finish. A second call, such as the destructor's after
    // StopPagePreload, finds nothing to join.
    if (thread_.joinable()) thread_.join();
}

bool StartPagePreload(LineContext* ctx, const std::string& file, int firstPage) {
    {
        std::lock_guard lock(gEngine.settingsLock);
        if (gEngine.settings.preloading == 0) return false;
    }
    // Read once and captured below, so every page of this preload is loaded with the same option.
    const int32_t autoCorrection = ReadSetting(ctx, [](const LineSettings& line) { return line.autoCorrection; });
    if (ctx->pagePreload && ctx->pagePreload->Running()) return false;
    MemoryStatusKB memory;
    GetMemoryStatusKB(&memory);
    // A total of 0 is taken as unknown and does not prevent the start; otherwise 50 MB must be
    // available.
    if (memory.totalPhys != 0 && memory.availPhys < kPreloadReserveKB) {
        LogText(ctx, "!! Preloading is not started: the memory is short");
        return false;
    }
    PagePreload::Document document{file, firstPage, ctx->faxPageCounters.documentPages,
                                   ctx->faxSession.StartsWithCoverPage != 0};
    const int pageCount = document.pages;
    PagePreload::Loaders loaders;
    loaders.pageInfo = [](const std::string& path, int page) { return GetFaxPageInfo(path.c_str(), page); };
    loaders.load = [ctx, pageCount, options = autoCorrection](const std::string& path, int page, bool cover) {
        if (cover) return LoadCoverPageBitmap(ctx, path, 1, pageCount, 1);
        HBITMAP bitmap = 0;
        // A bitmap left by a failed load is deleted here, because Step judges success by the
        // handle alone.
        if (int32_t(HBitmapFaxPageLoad(path.c_str(), &bitmap, page, options)) <= 0 && bitmap) {
            platform::DeleteBitmap(bitmap);
            bitmap = 0;
        }
        return bitmap;
    };
    // The loaders keep the bare ctx pointer, so the line's context must outlive the thread.
    loaders.log = [ctx](const char* text) { LogText(ctx, text); };
    ctx->pagePreload.reset();
    ctx->pagePreload = std::make_shared<PagePreload>(std::move(document), std::move(loaders));
    return true;
}

HBITMAP TakePreloadedPageBitmap(LineContext* ctx, int page, uint8_t* attribute) {
    return ctx->pagePreload ? ctx->pagePreload->Take(page, attribute) : 0;
}

void StopPagePreload(LineContext* ctx) {
    if (!ctx->pagePreload) return;
    // Stopping explicitly joins the thread even if someone else still holds a reference to the
    // object, so nothing uses ctx from that thread afterwards.
    ctx->pagePreload->Stop();
    ctx->pagePreload.reset();
}

}  // namespace fax
