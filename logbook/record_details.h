// What the details panel shows of the current record: the texts of its fields and the row of
// state icons with their hints. The panel's form reads them; the tests call them directly.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "shared_records/logbook_record.h"
#include "logbook/row_cache_entry.h"
#include "logbook/viewer_mode.h"

namespace logbook {

struct TRecordDetails {
  bool incoming = false;          // the addressee and organisation are edits
  std::string toCaption, forCaption;
  std::string to, forText;        // incoming: addressee, organisation; else destination, addressee
  std::string phone, fileName, description, comment;
  std::string speed, csi;
  std::string pageTimeCaption, pageTime;
  std::string qualityCaption, quality;
  std::string date, entryId, duration, lineQuality, ringLine, user;
  bool showUser = true;
};

// `present`: the row's file is there; `description`: the document's own or the record's
// (DescriptionText).
TRecordDetails DetailsOf(const TLogRecord& record, bool present, const std::string& description,
                         const TViewerMode& mode, const std::string& userText);

// "14400/Есть", "-/Нет"; empty for voice records and records without file.
std::string SpeedText(const TLogRecord& record, bool voice, bool noFile);
// For ECM records 100 x (1 - bad / (good + bad)) with one decimal, "100" when good is 0, then "%".
std::string LineQualityText(const TLogRecord& record);

// A state icon: below 100 of the state images, above of the attribute images (value - 100).
struct TStateIcon {
  int state = 0;
  std::string hint;
};
// The states of the record in the panel's order; `fileDeleted` as the row's mark says.
std::vector<TStateIcon> StateIcons(const TLogRecord& record, const RowCacheEntry& row, bool fileDeleted,
                                   bool notYetTaken);
// State 1 of the panel: the file of the record was deleted.
bool DetailsFileDeleted(const RowCacheEntry& row, const TLogRecord& record, const TViewerMode& mode);

}  // namespace logbook
