// Dates, times and durations as the programs show and store them. A date-time value counts days
// since 30 December 1899 with the time of day as the fraction, as the records and settings of the
// system do.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

namespace kx {

using TDateTime = double;

// Windows-style pictures: d dd ddd dddd, M MM MMM MMMM (m/mm after h means minutes), yy yyyy,
// h hh, n nn, s ss, quoted literals. Held per call, never swapped process-wide.
struct TFormatSettings {
  std::string ShortDateFormat = "dd.MM.yyyy";
  std::string LongDateFormat = "d MMMM yyyy";
  std::string TimeFormat = "H:mm:ss";
};
// The user's formats (Russian defaults).
const TFormatSettings& UserFormats();

bool IsValidDate(int year, int month, int day);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int ms);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& ms);
TDateTime Now();
TDateTime Today();

std::string FormatDateTime(std::string_view picture, TDateTime value);

// Empty when the file does not exist; else date + two blanks + "(" + time + ")". `shortForm`
// drops the year and shows the time as hh:mm.
std::string GetFileDateText(const std::string& file, bool shortForm);
std::string GetLongDateText(TDateTime value);
// "h:nn:ss" when the hours part is not 0, else "n:ss".
std::string GetDurationText(TDateTime value);
// A time of day; the hours are capped at 23.
TDateTime SecondsToTime(int64_t seconds);
TDateTime IncTimeParts(int hours, int minutes, int seconds, int ms, TDateTime value);
inline TDateTime IncHours(int n, TDateTime value) { return IncTimeParts(n, 0, 0, 0, value); }
inline TDateTime IncMinutes(int n, TDateTime value) { return IncTimeParts(0, n, 0, 0, value); }
inline TDateTime IncSeconds(int n, TDateTime value) { return IncTimeParts(0, 0, n, 0, value); }
inline TDateTime IncDays(int n, TDateTime value) { return value + n; }
// Mode 0: the name; 1: with today's short date; 2: with the long date. "/" and "\" become "-".
std::string AddDateToName(std::string_view name, int mode);
// The short date with "/" and "\" replaced by "-".
std::string ShortDateForFileName(TDateTime value);

}  // namespace kx
