/*
 * Converts between calendar dates, times of day and a day count held as a double, and formats the
 * results as text. Decoding goes through Split, which rounds to whole milliseconds before it
 * separates day and time, so both parts agree. FormatDateTime turns a picture into text by way of
 * the decoders, and the file date, long date and file name functions use it with the formats from
 * UserFormats. The language flags are read at each formatting call, so a change of language shows
 * in the next text.
 */
#include "client/common/date_time.h"

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cmath>
#include <ctime>

#include "client/common/lang_unit.h"
#include "client/common/text_utils.h"

namespace kx {

namespace {

constexpr double kMsPerDay = 86400000.0;

// Days from 0001-01-01 (proleptic Gregorian) to the system's day 0, 1899-12-30.
constexpr int64_t kDayZero = 693594;

// Genitive forms, as a date with its day needs them: "5 марта 2020". Index 0 is January.
constexpr std::array<const char*, 12> kMonthNames = {
    "января", "февраля", "марта", "апреля", "мая", "июня",
    "июля", "августа", "сентября", "октября", "ноября", "декабря"};
constexpr std::array<const char*, 12> kMonthShort = {
    "янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};
// Sunday comes first, matching the weekday number FormatDateTime computes.
constexpr std::array<const char*, 7> kDayNames = {
    "воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"};
constexpr std::array<const char*, 7> kDayShort = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
// The names a user of another language reads in the dates of the programs, as the locale of such a
// user gives them.
constexpr std::array<const char*, 12> kEnglishMonthNames = {
    "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December"};
constexpr std::array<const char*, 12> kEnglishMonthShort = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 7> kEnglishDayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 7> kEnglishDayShort = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::string Pad(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// Days are rounded down, also below zero, so `ms` stays within 0 to 86399999. For -0.25 the total
// is -21600000, which gives day -1 and 64800000 ms: 18:00 on 29 December 1899.
void Split(TDateTime value, int64_t& days, int64_t& ms) {
  int64_t total = static_cast<int64_t>(std::llround(value * kMsPerDay));
  days = total >= 0 ? total / 86400000 : -((-total + 86399999) / 86400000);
  ms = total - days * 86400000;
}

}  // namespace

const TFormatSettings& UserFormats() {
  static const TFormatSettings formats;
  return formats;
}

bool IsValidDate(int year, int month, int day) {
  // The month is tested before DaysInMonth uses it as a table index.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// Expects a valid date, as the month is not checked here. For 1 January 1900 the count is 1 +
// 693595 = 693596, and less kDayZero that gives 2.
TDateTime EncodeDate(int year, int month, int day) {
  int64_t days = day;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  int64_t y = year - 1;
  days += y * 365 + y / 4 - y / 100 + y / 400;
  return static_cast<double>(days - kDayZero);
}

TDateTime EncodeTime(int hour, int minute, int second, int ms) {
  // The 60.0 makes the whole sum floating point, so large parts cannot overflow an int; 6:00 gives
  // 0.25.
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + ms) / kMsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
  return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
}

// Takes out whole 400-year, 100-year, 4-year and single-year spans in turn; what remains is the
// 0-based day of the year. It counts on dates from 1 January of year 1 onward.
void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  int64_t days = 0, ms = 0;
  Split(value, days, ms);
  int64_t n = days + kDayZero - 1;  // days since 0001-01-01, 0-based
  int64_t y400 = n / 146097;
  n %= 146097;
  // The last day of a 400-year span has n = 146096, and 146096 / 36524 is 4, a century too many;
  // the cap at 3 keeps it in the fourth century. The cap on y1 does the same for 31 December of a
  // leap year, where 1460 / 365 is 4.
  int64_t y100 = std::min<int64_t>(n / 36524, 3);
  n -= y100 * 36524;
  int64_t y4 = n / 1461;
  n %= 1461;
  int64_t y1 = std::min<int64_t>(n / 365, 3);
  n -= y1 * 365;
  year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  month = 1;
  while (n >= DaysInMonth(year, month)) {
    n -= DaysInMonth(year, month);
    ++month;
  }
  day = static_cast<int>(n) + 1;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& ms) {
  int64_t days = 0, total = 0;
  Split(value, days, total);
  ms = static_cast<int>(total % 1000);
  total /= 1000;
  second = static_cast<int>(total % 60);
  total /= 60;
  minute = static_cast<int>(total % 60);
  hour = static_cast<int>(total / 60);
}

// Local time in whole seconds; tm counts years from 1900 and months from 0.
TDateTime Now() {
  std::time_t t = std::time(nullptr);
  std::tm local {};
  localtime_r(&t, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
}

TDateTime Today() { return std::floor(Now()); }

// Walks the picture in runs of one repeated character; the run's length picks the form. Letters
// without a meaning and separators are copied as they are.
std::string FormatDateTime(std::string_view picture, TDateTime value) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, ms);
  int64_t days = 0, rest = 0;
  Split(value, days, rest);
  // The second "+ 7" keeps the index positive for days before day 0. Day 2, 1 January 1900, gives
  // 8 % 7 = 1, Monday.
  int weekday = static_cast<int>(((days + 6) % 7 + 7) % 7);  // 1899-12-30 was a Saturday
  const bool russian = IsRussian || IsUkrainian;
  std::string out;
  bool afterHour = false;
  for (size_t i = 0; i < picture.size();) {
    char c = picture[i];
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    char lower = static_cast<char>(c | 0x20);
    if (c == '"' || c == '\'') {
      size_t close = picture.find(c, i + 1);
      // A literal without its closing quote runs to the end of the picture.
      if (close == std::string_view::npos) close = picture.size();
      out.append(picture.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    if (lower == 'd') {
      if (run == 1) out += std::to_string(day);
      else if (run == 2) out += Pad(day, 2);
      else if (run == 3) out += (russian ? kDayShort : kEnglishDayShort)[weekday];
      else out += (russian ? kDayNames : kEnglishDayNames)[weekday];
    } else if (c == 'M' || (c == 'm' && !afterHour)) {
      if (run == 1) out += std::to_string(month);
      else if (run == 2) out += Pad(month, 2);
      else if (run == 3) out += (russian ? kMonthShort : kEnglishMonthShort)[month - 1];
      else out += (russian ? kMonthNames : kEnglishMonthNames)[month - 1];
    } else if (lower == 'y') {
      out += run <= 2 ? Pad(year % 100, 2) : Pad(year, 4);
    } else if (lower == 'h') {
      out += run == 1 ? std::to_string(hour) : Pad(hour, 2);
      // The `continue` skips the reset at the loop's end, which would otherwise clear the flag at
      // once because "h" is a letter itself.
      afterHour = true;
      i += run;
      continue;
    } else if (lower == 'n' || c == 'm') {
      out += run == 1 ? std::to_string(minute) : Pad(minute, 2);
    } else if (lower == 's') {
      out += run == 1 ? std::to_string(second) : Pad(second, 2);
    } else {
      out.append(run, c);
    }
    // Only another letter ends the hour's claim on a following "mm"; any separator ("HH.mm") keeps it.
    if (lower >= 'a' && lower <= 'z' && lower != 'm' && lower != 'n') afterHour = false;
    i += run;
  }
  return out;
}

std::string GetFileDateText(const std::string& file, bool shortForm) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return {};
  std::tm local {};
  localtime_r(&st.st_mtime, &local);
  TDateTime value = EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                   local.tm_min, local.tm_sec);
  const TFormatSettings& formats = UserFormats();
  std::string datePicture = formats.ShortDateFormat;
  std::string timePicture = formats.TimeFormat;
  // Drops the year with the separator it leaves at either end: "dd.MM.yyyy" becomes "DD.MM." and
  // then "DD.MM". In capitals, "M" can only mean the month.
  if (shortForm) {
    std::string upper;
    for (char c : datePicture) {
      char u = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      if (u != 'Y') upper.push_back(u);
    }
    if (!upper.empty() && (upper.front() == '.' || upper.front() == ':')) upper.erase(0, 1);
    if (!upper.empty() && (upper.back() == '.' || upper.back() == ':')) upper.pop_back();
    datePicture = upper;
    timePicture = "hh:mm";
  }
  return FormatDateTime(datePicture, value) + "  (" + FormatDateTime(timePicture, value) + ")";
}

std::string GetLongDateText(TDateTime value) {
  return TrimRightSpaces(FormatDateTime(UserFormats().LongDateFormat, value));
}

// Reads only the time of day, so whole days do not count. 75 seconds give "1:15", 3675 give
// "1:01:15".
std::string GetDurationText(TDateTime value) {
  int hour = 0, minute = 0, second = 0, ms = 0;
  DecodeTime(value, hour, minute, second, ms);
  if (hour != 0) return std::to_string(hour) + ":" + Pad(minute, 2) + ":" + Pad(second, 2);
  return std::to_string(minute) + ":" + Pad(second, 2);
}

TDateTime SecondsToTime(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  // Only the hours are capped; minutes and seconds are kept, so 90061 seconds give 23:01:01.
  // Negative input counts as 0.
  int64_t hours = std::min<int64_t>(seconds / 3600, 23);
  int64_t rest = seconds % 3600;
  return EncodeTime(static_cast<int>(hours), static_cast<int>(rest / 60), static_cast<int>(rest % 60), 0);
}

TDateTime IncTimeParts(int hours, int minutes, int seconds, int ms, TDateTime value) {
  // Whole days are split off the hours, also for negative ones: -30 hours are -1 day and -6 hours.
  TDateTime result = value + hours / 24 +
                     (((hours % 24) * 3600000.0 + minutes * 60000.0 + seconds * 1000.0 + ms) / kMsPerDay);
  // Brings a time of day that fell below midnight back into the day: 1:00 less 2 hours gives
  // 23:00. The day is added once.
  if (result < 0) result += 1;
  return result;
}

std::string AddDateToName(std::string_view name, int mode) {
  std::string out(name);
  if (mode == 1 || mode == 2) {
    std::string date = FormatDateTime(mode == 1 ? UserFormats().ShortDateFormat : UserFormats().LongDateFormat,
                                      Today());
    // An empty name gives the date alone, without a leading blank.
    out = out.empty() ? date : out + " " + date;
  }
  // Runs after the date is added, so separators from the name and from the date are both replaced,
  // in any mode.
  for (char& c : out)
    if (c == '/' || c == '\\') c = '-';
  return out;
}

std::string ShortDateForFileName(TDateTime value) {
  std::string out = FormatDateTime(UserFormats().ShortDateFormat, value);
  for (char& c : out)
    if (c == '/' || c == '\\') c = '-';
  return out;
}

}  // namespace kx
