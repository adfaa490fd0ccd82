// One row of a record list as the list draws it: the row's record read under the lock, its file
// state found the first time, its two icons and the texts of the shown columns in display order.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "logbook/columns.h"
#include "logbook/log_book_access.h"
#include "logbook/record_texts.h"
#include "logbook/row_cache_entry.h"
#include "logbook/viewer_mode.h"

namespace logbook {

// The direction mark in front of a row's date and file: "<" outgoing, ">" incoming. The trees'
// incoming and outgoing images show the same marks.
inline const char* DirectionMark(bool outgoing) { return outgoing ? "<" : ">"; }

struct TListItem {
  bool filled = false;  // false: the record could not be read; the row stays empty
  int image = -1;
  int stateImage = -1;
  std::vector<std::string> texts;  // one per shown column
};

class TListItemFiller {
 public:
  TListItemFiller(TLogBookAccess& access, const TViewerMode& mode, TResultTexts& results)
      : access_(access), mode_(mode), results_(results) {}

  bool ShowFullPaths = false;
  std::string OwnUserName;  // [Server] UserName
  // Called after the filler rewrote a record itself, so that the window takes the new file age.
  std::function<void()> OwnWrite;

  TListItem FillListItem(RowCacheEntry& entry, const std::vector<int>& shownIds);
  // The text of one column of a record (the details panel, the search and the export read them).
  std::string ColumnText(int id, const RowCacheEntry& entry, const TLogRecord& record);

 private:
  TLogBookAccess& access_;
  const TViewerMode& mode_;
  TResultTexts& results_;
};

}  // namespace logbook
