#include "client/common/date_time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "client/common/log_texts.h"

namespace kx {
namespace {

TEST(DateTime, DaysCountFromTheSystemsDayZero) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  // Cross-checked against the C library's own calendar.
  for (int year : {1970, 2000, 2001, 2024, 2100}) {
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 1;
    double days = static_cast<double>(timegm(&tm)) / 86400.0 + 25569.0;
    EXPECT_EQ(EncodeDate(year, 3, 1), days) << year;
    int y = 0, m = 0, d = 0;
    DecodeDate(days + 0.75, y, m, d);
    EXPECT_EQ(y, year);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 1);
  }
}

TEST(DateTime, DurationsAndTimesOfDay) {
  EXPECT_EQ(GetDurationText(EncodeTime(1, 2, 3, 0)), "1:02:03");
  EXPECT_EQ(GetDurationText(EncodeTime(0, 2, 3, 0)), "2:03");
  EXPECT_EQ(FormatDateTime("hh:nn:ss", SecondsToTime(90000)), "23:00:00");
  EXPECT_EQ(FormatDateTime("hh:nn:ss", SecondsToTime(3725)), "01:02:05");
  TDateTime base = EncodeDateTime(2024, 1, 1, 22, 0, 0);
  EXPECT_EQ(FormatDateTime("dd.MM.yyyy hh:mm", IncHours(27, base)), "03.01.2024 01:00");
  EXPECT_EQ(FormatDateTime("dd.MM.yyyy hh:mm", IncMinutes(-30, base)), "01.01.2024 21:30");
}

TEST(DateTime, PicturesAndFileNameDates) {
  TDateTime value = EncodeDateTime(2024, 3, 5, 7, 8, 9);
  EXPECT_EQ(FormatDateTime("d.M.yy H:m:s", value), "5.3.24 7:8:9");
  EXPECT_EQ(FormatDateTime("dd/MM/yyyy", value), "05/03/2024");
  EXPECT_EQ(FormatDateTime("d MMMM yyyy", value), "5 марта 2024");
  EXPECT_EQ(FormatDateTime("HH.mm", value), "07.08");
  EXPECT_EQ(FormatDateTime("hh-mm dd.mm", value), "07-08 05.03");
  EXPECT_EQ(ShortDateForFileName(value), "05.03.2024");
  EXPECT_EQ(AddDateToName("Fax", 0), "Fax");
  EXPECT_EQ(AddDateToName("a/b\\c", 0), "a-b-c");
}

TEST(LogTexts, DurationTextLeavesTheRecordAlone) {
  TLogRecord record {};
  record.DurationMin = 130;
  record.DurationSec = 5;
  EXPECT_EQ(LogDurationText(record), "2:10:05");
  EXPECT_EQ(record.DurationMin, 130);
  record.DurationMin = 2;
  record.DurationSec = 75;
  EXPECT_EQ(LogDurationText(record), "2:00");
  record.DurationMin = 0;
  record.DurationSec = 0;
  EXPECT_EQ(LogDurationText(record), "");
}

TEST(LogTexts, ImpossibleDatesBecomeTheFirstOf2001) {
  struct Case {
    TLogDateTime in, out;
  } cases[] = {
      {{2023, 2, 29, 10, 0, 0}, {2001, 1, 1, 0, 0, 0}},
      {{2024, 2, 29, 24, 60, 61}, {2024, 2, 29, 0, 0, 0}},
      {{0, 0, 0, 5, 5, 5}, {2001, 1, 1, 0, 0, 0}},
      {{2024, 12, 31, 23, 59, 59}, {2024, 12, 31, 23, 59, 59}},
  };
  for (Case c : cases) {
    NormalizeLogDateTime(c.in);
    EXPECT_EQ(std::memcmp(&c.in, &c.out, sizeof c.in), 0) << c.out.Year << "-" << c.out.Month;
  }
  EXPECT_EQ(LogDateText(TLogDateTime{0, 1, 1, 0, 0, 0}), "");
  EXPECT_EQ(LogDateText(TLogDateTime{2024, 2, 30, 0, 0, 0}), "01.01.2001");
  EXPECT_EQ(ResolutionText(true, true), "200*200 dpi");
  EXPECT_EQ(ResolutionText(false, true), "200*100 dpi");
  EXPECT_EQ(ResolutionText(true, false), "");
}

}  // namespace
}  // namespace kx
