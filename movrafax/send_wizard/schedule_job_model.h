// The delivery options of a scheduled send job as the time-table sheet shows them, the rules that
// keep them consistent, and the schedule records they make.
#pragma once

#include <stdint.h>

#include <QDateTime>

#include <array>
#include <string>
#include <vector>

#include "kxcore32/system/schedule_job.h"

namespace movrafax {

inline constexpr int kPriorityMax = 16;

struct TScheduleChoice {
  bool earliestOn = false, latestOn = false;
  QDateTime earliest, latest;
  bool repeat = false;
  int repeats = 1;  // further deliveries, 1..999
  int hours = 0, minutes = 0;
  int startPriority = 8, minPriority = 0, priorityStep = 1;
  bool recordAnswer = false;
  int answerSeconds = 30;
  int timeTable = 0;  // 0 any time, kBookTimeTable the book entry's, else the graph
  bool bookPriority = false;  // the book entry's priority instead of startPriority
  int lines = -1;  // bit n-1 for line n; -1 any line
  bool replaceGreeting = false;  // the phonebook's associated file instead of the greeting
  // The default job's limits of the settings: attempts in all, seconds between them, and the
  // attempts after each kind of failure (no answer, busy, connection error, disconnection error,
  // any other, voice message not delivered, fax not started); 0 sets no limit.
  int mostAttempts = 0, secondsBetweenAttempts = 0;
  std::array<int, SCHEDULE_FAILURE_CLASSES> failureLimits{};
};

// What the job sends, and to whom.
struct TScheduleAddress {
  std::string document, description, dialNumber, company, addressee;
  int firstPage = 1, lastPage = 0;
  bool headerOff = false, headerAbove3 = false, rotate = false;
  // A phone book entry's own sending-time graph and priority, for a job whose choice asks for the
  // book's (a time table of kBookTimeTable, a priority from the book).
  int bookGraph = 0, bookPriority = 8;
};

// The time-table choice "as given in the phone book".
inline constexpr int kBookTimeTable = 0xFFFF;

// The recipients of a phone book file (record 0 its header unless `withoutHeader`, as the
// phonebook's distribution list is written): each entry's fax numbers, or its phone numbers with
// `byPhone`; with `fallback` an entry without such numbers takes the other kind. Entries left
// without a number are skipped. Empty, with `error`, when the book cannot be read.
std::vector<TScheduleAddress> BookRecipients(const std::string& path, bool withoutHeader, bool byPhone, bool fallback,
                                             std::string* error);

// A date before today becomes today.
QDate EarliestDateRule(QDate date, QDate today);
// A latest date before the earliest becomes the day after the earliest.
QDate LatestDateRule(QDate earliest, QDate latest);
// On one date, a latest time before the earliest becomes the earliest + 1 hour (the date stays,
// as the sheet keeps it: 23:30 gives 00:30 of the same day).
QTime LatestTimeRule(QDate earliestDate, QTime earliest, QDate latestDate, QTime latest);
// The start priority bounds the minimum and the step from above.
void PriorityBounds(int start, int& minimum, int& step);
// The default job's limits as the settings keep them ([Send] Repeat, Interval, NEr...).
void TakeDefaultJobLimits(TScheduleChoice& choice);
// Both limits ticked and the latest start not after the earliest: the job could never start.
bool WindowNeverOpens(const TScheduleChoice& choice);

// The zeroed and filled pair the schedule takes (the queue time is stamped by kxcore32).
void MakeScheduleJob(const TScheduleChoice& choice, const TScheduleAddress& address, ScheduleJob& job,
                     ScheduleJobDetail& detail);

}  // namespace movrafax
