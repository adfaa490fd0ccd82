#include "client/common/log_texts.h"

#include "client/common/date_time.h"

namespace kx {

namespace {

std::string Pad2(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

void NormalizeLogDateTime(TLogDateTime& value) {
  if (!IsValidDate(value.Year, value.Month, value.Day)) {
    value = TLogDateTime{2001, 1, 1, 0, 0, 0};
    return;
  }
  if (value.Hour >= 24) value.Hour = 0;
  if (value.Minute >= 60) value.Minute = 0;
  if (value.Second >= 60) value.Second = 0;
}

std::string LogDateText(const TLogDateTime& value) { return LogDateText(value, UserFormats()); }

std::string LogTimeText(const TLogDateTime& value) { return LogTimeText(value, UserFormats()); }

std::string LogDateText(const TLogDateTime& value, const TFormatSettings& formats) {
  if (value.Year == 0 || value.Month == 0 || value.Day == 0) return {};
  TLogDateTime copy = value;
  NormalizeLogDateTime(copy);
  return FormatDateTime(formats.ShortDateFormat, EncodeDate(copy.Year, copy.Month, copy.Day));
}

std::string LogTimeText(const TLogDateTime& value, const TFormatSettings& formats) {
  TLogDateTime copy = value;
  NormalizeLogDateTime(copy);
  return FormatDateTime(formats.TimeFormat, EncodeTime(copy.Hour, copy.Minute, copy.Second, 0));
}

std::string LogDurationText(const TLogRecord& record) {
  if (record.DurationMin == 0 && record.DurationSec == 0) return {};
  int hours = record.DurationMin / 60;
  if (hours > 23) hours = 23;
  int minutes = record.DurationMin % 60;
  int seconds = record.DurationSec >= 60 ? 0 : record.DurationSec;
  if (hours != 0) return std::to_string(hours) + ":" + Pad2(minutes) + ":" + Pad2(seconds);
  return std::to_string(minutes) + ":" + Pad2(seconds);
}

std::string ResolutionText(bool fine, bool given) {
  if (!given) return {};
  return fine ? "200*200 dpi" : "200*100 dpi";
}

}  // namespace kx
