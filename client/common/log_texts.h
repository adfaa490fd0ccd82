// Log book dates, durations and resolutions as the printed card and the trash read them.
#pragma once

#include <string>

#include "client/common/date_time.h"
#include "shared_records/logbook_record.h"

namespace kx {

// An impossible date becomes 2001-01-01 00:00:00; otherwise an hour of 24 or more, or a minute or
// second of 60 or more, becomes 0.
void NormalizeLogDateTime(TLogDateTime& value);
// Empty when year, month or day is 0; else the short date of a normalised copy.
std::string LogDateText(const TLogDateTime& value);
std::string LogTimeText(const TLogDateTime& value);
// The same in the given pictures (ShortDateFormat, TimeFormat).
std::string LogDateText(const TLogDateTime& value, const TFormatSettings& formats);
std::string LogTimeText(const TLogDateTime& value, const TFormatSettings& formats);
// Empty when both parts are 0; else "h:nn:ss" (hours capped at 23) or "n:ss". The record is read
// only.
std::string LogDurationText(const TLogRecord& record);
// Empty when not given; "200*200 dpi" fine, "200*100 dpi" normal.
std::string ResolutionText(bool fine, bool given);

}  // namespace kx
