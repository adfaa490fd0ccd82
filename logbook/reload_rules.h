// When the log book window reloads its journal: 5 ticks of its 200 ms timer after the last
// WM_LOGBOOK_REFRESH (a burst of notices gives one reload), and otherwise once a second when the
// log book file's age differs from the one the last load or own write saw.
#pragma once

#include <stdint.h>

namespace logbook {

inline constexpr uint32_t kTimer1Ms = 200;
inline constexpr int kRefreshTicks = 5;
inline constexpr int kFileAgeTicks = 5;

enum class TReload {
  kNone,
  kKeepScroll,     // after a refresh notice: the scroll position stays
  kKeepFirstRow,   // the file changed: the first visible row stays
};

class TReloadRules {
 public:
  void Refresh() {
    refreshPending_ = true;
    refreshTicks_ = 0;
  }
  bool RefreshPending() const { return refreshPending_; }

  // One tick. `fileAge` is the log book's age now, `loadedAge` the one last seen; `mayPoll` is
  // false while the log book is being rewritten (or the users tree of a network mode is empty).
  TReload Tick(int64_t fileAge, int64_t loadedAge, bool mayPoll) {
    if (refreshPending_) {
      if (++refreshTicks_ < kRefreshTicks) return TReload::kNone;
      refreshPending_ = false;
      refreshTicks_ = 0;
      return TReload::kKeepScroll;
    }
    if (++pollTicks_ < kFileAgeTicks) return TReload::kNone;
    pollTicks_ = 0;
    return mayPoll && fileAge != loadedAge ? TReload::kKeepFirstRow : TReload::kNone;
  }

 private:
  bool refreshPending_ = false;
  int refreshTicks_ = 0;
  int pollTicks_ = 0;
};

}  // namespace logbook
