/*
 * Renders a document's pages on a worker thread and hands the reduced bitmaps to a handler on the
 * context object's thread. The worker puts each result in a locked list and posts a queued call
 * that empties it. List, flags and handler live in a shared block that the queued calls hold too,
 * so a call running after the loader's destruction still finds them.
 */
#include "kxmanager/load_all_pages.h"

#include <QObject>

#include <algorithm>
#include <mutex>
#include <vector>

#include "kxmanager/manager_libraries.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {

struct TLoadAllPagesThread::TShared {
  PageHandler onPage;
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  bool cancelled = false;  // the window's thread only
  struct TPage {
    int32_t page;
    HBITMAP thumbnail;
    int32_t depthFlag;
  };
  std::mutex lock;
  std::vector<TPage> pending;

  // Empties the list under the lock but returns it, so the handler runs with the lock free and
  // cannot hold up the worker.
  std::vector<TPage> Take() {
    std::lock_guard guard(lock);
    return std::exchange(pending, {});
  }
};

HBITMAP MakeFilmThumbnail(const std::string& file, int32_t page, int32_t* depthFlag) {
  if (depthFlag) *depthFlag = 0;
  if (!Exports.CoverPageToHBITMAPExEx || !Exports.HBitmapMash) return 0;
  const HBITMAP rendered = Exports.CoverPageToHBITMAPExEx(file.c_str(), page, nullptr, 0);
  BITMAP info{};
  if (!rendered || !platform::GetBitmapObject(rendered, &info)) {
    if (rendered) platform::DeleteBitmap(rendered);
    return 0;
  }
  if (depthFlag) *depthFlag = info.bmBitsPixel > 1 ? 2 : 1;
  HBITMAP thumbnail = 0;
  // A 1728 x 2200 page becomes 72 x 91; a height of 96 would give 4 and is raised to 5.
  if (Exports.HBitmapMash(info.bmWidth / kFilmReduction, std::max(kFilmMinimumHeight, info.bmHeight / kFilmReduction),
                          rendered, &thumbnail, 2) < 0)
    thumbnail = 0;
  platform::DeleteBitmap(rendered);
  return thumbnail;
}

TLoadAllPagesThread::TLoadAllPagesThread(QObject* context, std::string file, int32_t pageCount, PageHandler onPage)
    : context_(context), shared_(std::make_shared<TShared>()) {
  shared_->onPage = std::move(onPage);
  thread_ = std::thread([this, file = std::move(file), pageCount] { Execute(file, pageCount); });
}

TLoadAllPagesThread::~TLoadAllPagesThread() {
  // Set before the join, so calls still queued delete what they take instead of calling the
  // handler.
  shared_->cancelled = true;
  shared_->stop = true;
  if (thread_.joinable()) thread_.join();
  for (const TShared::TPage& page : shared_->Take())
    if (page.thumbnail) platform::DeleteBitmap(page.thumbnail);
}

bool TLoadAllPagesThread::Finished() const { return shared_->finished; }

void TLoadAllPagesThread::Execute(std::string file, int32_t pageCount) {
  const std::shared_ptr<TShared> shared = shared_;
  for (int32_t page = 1; page <= pageCount && !shared->stop; ++page) {
    int32_t depthFlag = 0;
    const HBITMAP thumbnail = MakeFilmThumbnail(file, page, &depthFlag);
    {
      std::lock_guard guard(shared->lock);
      shared->pending.push_back({page, thumbnail, depthFlag});
    }
    // One call may deliver several pages: with three waiting, the first takes them all and the
    // other two find nothing.
    QMetaObject::invokeMethod(
        context_,
        [shared] {
          for (const TShared::TPage& p : shared->Take()) {
            if (shared->cancelled) {
              if (p.thumbnail) platform::DeleteBitmap(p.thumbnail);
            } else {
              shared->onPage(p.page, p.thumbnail, p.depthFlag);
            }
          }
        },
        Qt::QueuedConnection);
  }
  // Also set after an early stop, and possibly while thumbnails still await delivery.
  shared->finished = true;
}

}  // namespace kxmanager
