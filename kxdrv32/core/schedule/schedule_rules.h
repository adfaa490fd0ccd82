// The schedule's decisions, apart from its files and lines: which job is due, when a time table
// opens, what an attempt's result does to its job, and how a finished attempt is written back
// into records another program may have changed meanwhile. The engine's schedule step and the
// line thread apply them to the records they read under the schedule's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "kxcore32/system/schedule_job.h"
#include "platform/clock/clock.h"

namespace sched {

// A record of movstrat.kxs: nine words the engine does not use, then Monday .. Sunday with six
// [start, end) ranges of minutes of the day each.
#pragma pack(push, 1)
struct TimeTableRecord {
  int16_t unused[9];
  int16_t ranges[7][6][2];
};
#pragma pack(pop)
static_assert(sizeof(TimeTableRecord) == 186);

// The tables in memory; record t is table t (record 0 is never consulted).
struct TimeTables {
  std::vector<TimeTableRecord> records;
};

// The records a table file of `fileBytes` is loaded into: whole blocks of 256 beyond the file,
// zero-filled (a table past the file's end is closed).
size_t TimeTableCapacity(int64_t fileBytes);

// The moment the schedule decides at.
struct ScheduleNow {
  uint32_t now = 0;     // full time, seconds
  int dayOfWeek = 0;    // 0 Monday .. 6 Sunday
  int minute = 0;       // of the day
  int second = 0;       // of the minute
};
ScheduleNow ScheduleNowOf(const platform::LocalTime& local, uint32_t fullTime);

bool IsTimeTableOpen(const TimeTables& tables, int table, const ScheduleNow& now);
// The first moment at or after `t` that the table allows.
uint32_t NextTimeTableOpening(const TimeTables& tables, int table, const ScheduleNow& now, uint32_t t);

// The schedule's seconds count of a record's time; 0 for a time that was never set.
uint32_t FullTimeOf(const ScheduleTime& t);
ScheduleTime ScheduleTimeOf(const platform::LocalTime& t);
// The time moved on by `seconds`, as the calendar goes.
ScheduleTime Advanced(const ScheduleTime& t, int64_t seconds);

// A job that waits or runs: in use, not finished, not kept.
bool IsActiveJob(uint32_t flags);
bool IsVoiceJob(const ScheduleJob& job);
// When the job wants to run: its next start time, or its queue time when it never started.
uint32_t JobTime(const ScheduleJob& job);

// What the scan knows of the engine's lines.
struct ScanLines {
  uint32_t freeLines = 0, freeVoiceLines = 0;
  // A line of this engine runs the job in this slot now (its session has not been written back).
  std::function<bool(int64_t slot)> runningHere;
};

constexpr int kNoJobDue = -3, kNoFreeLine = -1, kFilesUnavailable = -4;

struct ScanState {
  int64_t bestSlot = kNoJobDue;
  uint32_t bestTime = UINT32_MAX;
  int bestPriority = -1;
  bool dueFound = false;
  uint32_t waitingLines = 0;  // lines some job needs that are busy
  int activeJobs = 0;
};

enum class RecordChange { kUnchanged, kReleased, kExpired };

// A job left taken by a line is released after this long once no line of this engine runs it.
constexpr uint32_t kReleaseSeconds = 45;

// Looks at one record: releases a job no line runs any more, ends an expired one, and weighs a
// waiting one against the best so far. The record is changed in place when the result says so.
RecordChange ScanRecord(ScheduleJob& job, int64_t slot, const ScheduleNow& now, const TimeTables& tables,
                        const ScanLines& lines, ScanState& state);
// The scan found a job to start now.
bool ScanChoseJob(const ScanState& state, uint32_t now);

// An attempt as the line ended it.
struct AttemptOutcome {
  int32_t result = 0;        // the result the session end recorded
  int32_t modemErrors = 0;   // the modem failed to open or to initialise
  int32_t pagesSent = 0;     // as the session counted them (the page that failed included)
  bool skipAddErrors = false;  // SchedAddSkipError
  std::string_view dialled;  // the number dialled
  ScheduleTime localNow{};
};

// What the attempt asks of the engine beyond the records.
struct AttemptMarks {
  bool counted = false;        // it counted as an attempt
  bool ended = false;          // the job is done or given up
  bool markForwardedOk = false;      // a forwarding job succeeded for good
  bool markForwardingError = false;  // a forwarding job was given up
  bool deleteDocument = false;
};

// Failure classes of the detail's counters: results 15 and 29, 16, 18, 20, any other, 66 and
// 67, 76.
int FailureClass(int32_t result);
// The result says nothing about the remote side (the line, the modem, the user), so it does not
// use up an attempt.
bool CountsAsAttempt(const AttemptOutcome& outcome);
// Counts the attempt into the working copies of the job and its detail, decides whether and when
// it runs again, and sets the next start time.
AttemptMarks ApplyAttempt(ScheduleJob& job, ScheduleJobDetail& detail, const AttemptOutcome& outcome);

// Writes the engine's part of a finished attempt (state, priority, times, result, attempts and
// counters) from the working copies into the records as the files hold them now; every other
// field keeps what the files hold. A job that another program ended or cancelled meanwhile stays
// ended (only its result and counters are written); a slot that was emptied or given to another
// job is left alone (false).
bool MergeFinishedAttempt(const ScheduleJob& working, const ScheduleJobDetail& workingDetail, ScheduleJob* file,
                          ScheduleJobDetail* fileDetail);

}  // namespace sched
