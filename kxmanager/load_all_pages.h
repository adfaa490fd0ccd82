// The film strip's thumbnails, made on a worker thread one page after another (1/24 of the page,
// at least 5 pixels high) so that the first page is on the screen at once. Each thumbnail goes to
// the window's thread by a queued call; the thread looks at its stop flag before every page and
// never waits for the window's thread, so stopping it (destruction) waits at most for the page
// in hand. A thumbnail that arrives after its loader was stopped is deleted, never shown.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/gdi/gdi_types.h"

class QObject;

namespace kxmanager {

inline constexpr int32_t kFilmReduction = 24;
inline constexpr int32_t kFilmMinimumHeight = 5;

class TLoadAllPagesThread {
 public:
  // `onPage` (page, thumbnail or 0, depth flag 1 black-and-white or 2 colour, 0 none) runs on
  // `context`'s thread and takes the thumbnail over.
  using PageHandler = std::function<void(int32_t page, HBITMAP thumbnail, int32_t depthFlag)>;
  TLoadAllPagesThread(QObject* context, std::string file, int32_t pageCount, PageHandler onPage);
  ~TLoadAllPagesThread();
  TLoadAllPagesThread(const TLoadAllPagesThread&) = delete;
  TLoadAllPagesThread& operator=(const TLoadAllPagesThread&) = delete;

  bool Finished() const;

 private:
  struct TShared;
  void Execute(std::string file, int32_t pageCount);

  QObject* context_;
  std::shared_ptr<TShared> shared_;
  std::thread thread_;
};

// One page's thumbnail as the thread makes it (the page rendered without cover values, reduced);
// 0 when the page cannot be made. `depthFlag` gets 1 or 2 for a rendered page.
HBITMAP MakeFilmThumbnail(const std::string& file, int32_t page, int32_t* depthFlag);

}  // namespace kxmanager
