// The page preload of a line: a thread that loads the bitmaps of the next pages of the document
// being sent (cover, grey, colour and picture pages), at most two pages ahead of the page the
// sender is at, so that a slow page is ready when the protocol asks for it.
//
// The thread and the line thread share the page tables under one lock; the thread stores a
// bitmap and marks it ready, the sender takes it out (and then owns it), and the thread deletes
// only bitmaps of pages the sender has passed. The thread is stopped by asking it and waiting
// for it: nothing kills it, and a page load it is inside is always finished.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/gdi/gdi_types.h"

struct LineContext;

namespace fax {

// Page states.
constexpr uint8_t kPreloadStarted = 1;
constexpr uint8_t kPreloadReady = 2;
constexpr uint8_t kPreloadError = 4;
constexpr uint8_t kPreloadNotNeeded = 8;
constexpr int kPreloadMaxPage = 256;
// The sender waits this long for a page the thread is loading.
constexpr int kPreloadWaitMs = 8000;

class PagePreload {
public:
    // What the thread needs of the document and the line.
    struct Document {
        std::string file;
        int firstPage = 1;
        int pages = 0;              // the document's page count when the preload starts
        bool startsWithCoverPage = false;
    };
    // How a page is looked at and loaded; the engine's are the kxcore32 and cover-page ones.
    struct Loaders {
        // The page's packed information (GetFaxPageInfo), or an error.
        std::function<int32_t(const std::string& file, int page)> pageInfo;
        // The page's bitmap (the cover page when `cover`), or 0.
        std::function<HBITMAP(const std::string& file, int page, bool cover)> load;
        std::function<void(const char* text)> log;
    };

    PagePreload(Document document, Loaders loaders);
    ~PagePreload();  // stops the thread
    PagePreload(const PagePreload&) = delete;
    PagePreload& operator=(const PagePreload&) = delete;

    // The page's bitmap, which the caller then owns, and its attribute byte; 0 when none is or
    // becomes available (not preloaded, failed, plain fax data, or taken already). The sender is
    // at `page` from now on. A page the thread is loading is awaited up to kPreloadWaitMs.
    HBITMAP Take(int page, uint8_t* attribute, int waitMs = kPreloadWaitMs);
    // Asks the thread to end and waits for it; the bitmaps left are deleted.
    void Stop();
    bool Running() const { return running_.load(); }
    uint8_t State(int page);

private:
    void Run();
    void Step();
    void DeletePassed();
    void DeleteAll();
    void Log(const char* format, int page = 0);

    const Document document_;
    const Loaders loaders_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool stop_ = false;
    int current_;        // the page the sender is at
    int next_;           // the page the thread looks at next
    int documentPages_;  // from the first page information
    std::array<uint8_t, kPreloadMaxPage + 2> states_{};
    std::array<uint8_t, kPreloadMaxPage + 2> attributes_{};
    std::array<HBITMAP, kPreloadMaxPage + 2> bitmaps_{};
    std::atomic<bool> running_{true};
    std::thread thread_;
};

// Starts the line's preload for the document, when the line's Preloading setting is on, no
// preload runs and the memory allows it: true when it was started.
bool StartPagePreload(LineContext* ctx, const std::string& file, int firstPage);
// The preloaded bitmap of the page, or 0 (no preload, or no bitmap for the page).
HBITMAP TakePreloadedPageBitmap(LineContext* ctx, int page, uint8_t* attribute);
// Ends the line's preload, if one runs.
void StopPagePreload(LineContext* ctx);

}  // namespace fax
