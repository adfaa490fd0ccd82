/*
 * Decides which scheduled job runs next and what an ended attempt does to it, working only on
 * records and times handed in. A scan passes its records one after another to ScanRecord with one
 * shared ScanState, which gathers the best due job or, while none is due, the earliest moment
 * worth another look; ScanChoseJob then reads that state. After a session, ApplyAttempt changes
 * the line's working copies, and MergeFinishedAttempt carries them into records freshly read from
 * the files. The merge has to come second, since it copies what ApplyAttempt decided.
 */
#include "kxdrv32/core/schedule/schedule_rules.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "kxcore32/kxcore32.h"

namespace sched {
namespace {

constexpr int kMinutesPerDay = 1440;
constexpr uint32_t kSecondsPerDay = 86400;
constexpr int64_t kTableBlockBytes = 47616;  // 256 records of 186 bytes
// Eight blocks of 47616 bytes, so a file too short for one record still gets 8 * 256 + 256 = 2304
// records.
constexpr int64_t kTableDefaultBytes = 380928;
// Seconds until the next look at a job whose table number has no record.
constexpr uint32_t kUnknownTableDelay = 600;

// Results that say nothing about the remote side: the line, the modem or the user broke the
// attempt off.
constexpr int32_t kNotCounted[] = {5, 6, 21, 22, 30, 31, 32, 35, 80, 81, 82, 101, 102, 103};
constexpr int32_t kSkippedWhenAsked[] = {23, 26, 33};
constexpr int32_t kResultNoDialTone = 25;  // counts only when the number waits for a dial tone ("W")
constexpr int32_t kResultPageQuality = 20;

// Null for table 0, a negative number or one past the loaded records. Callers handle 0, which
// means no restriction, before they ask, so null tells them the table is unknown.
const TimeTableRecord* Table(const TimeTables& tables, int table) {
  if (table <= 0 || static_cast<size_t>(table) >= tables.records.size()) return nullptr;
  return &tables.records[static_cast<size_t>(table)];
}

// The end is excluded: 1200 to 1440 holds minute 1439 but not 1440. A range whose start is not
// below its end is empty, which is why a zero-filled record is closed all week.
bool Contains(const int16_t range[2], int minute) { return range[0] < range[1] && range[0] <= minute && minute < range[1]; }

// A limit of 0 means there is no limit.
bool Reached(uint16_t count, uint16_t limit) { return limit != 0 && count >= limit; }

}  // namespace

// The division drops a partial block and the extra 256 records make up for it: a file of 47616
// bytes gives 512 records, one of 186 bytes gives 256.
size_t TimeTableCapacity(int64_t fileBytes) {
  if (fileBytes < static_cast<int64_t>(sizeof(TimeTableRecord))) fileBytes = kTableDefaultBytes;
  return static_cast<size_t>(fileBytes / kTableBlockBytes * 256 + 256);
}

ScheduleNow ScheduleNowOf(const platform::LocalTime& local, uint32_t fullTime) {
  ScheduleNow n;
  n.now = fullTime;
  // Moves a week that counts from Sunday to one that counts from Monday: Sunday 0 becomes 6,
  // Monday 1 becomes 0.
  n.dayOfWeek = (local.dayOfWeek + 6) % 7;
  n.minute = local.hour * 60 + local.minute;
  n.second = local.second;
  return n;
}

bool IsTimeTableOpen(const TimeTables& tables, int table, const ScheduleNow& now) {
  if (table == 0) return true;
  const TimeTableRecord* record = Table(tables, table);
  if (!record) return false;
  int day = now.dayOfWeek, minute = now.minute;
  // A minute past midnight belongs to the next day: 1450 on Sunday (6) is read as minute 10 on
  // Monday (0). One day is taken off at most.
  if (minute >= kMinutesPerDay) {
    day = (day + 1) % 7;
    minute -= kMinutesPerDay;
  }
  for (const auto& range : record->ranges[day])
    if (Contains(range, minute)) return true;
  return false;
}

// Walks day by day from the later of `t` and now. Inside a range it returns that moment itself,
// otherwise the earliest later start on that day, otherwise the first start on a following day.
uint32_t NextTimeTableOpening(const TimeTables& tables, int table, const ScheduleNow& now, uint32_t t) {
  if (table == 0) return t;
  const uint32_t from = std::max(t, now.now);
  // Counted from now for a job already late: the scan would otherwise come back at once.
  const TimeTableRecord* record = Table(tables, table);
  if (!record) return from + kUnknownTableDelay;
  const uint32_t midnight = now.now - static_cast<uint32_t>(now.minute * 60 + now.second);
  // Counted from today's midnight, so it can run past a day: at 23:00 a job two hours ahead gives
  // 1380 + 120 = 1500, which the loop below turns into minute 60 of the next day.
  int64_t minute = now.minute + static_cast<int64_t>(from - now.now) / 60;
  uint32_t dayStart = midnight;
  int day = now.dayOfWeek;
  while (minute >= kMinutesPerDay) {
    minute -= kMinutesPerDay;
    dayStart += kSecondsPerDay;
    day = (day + 1) % 7;
  }
  // After the first day `minute` is -1, so that a range starting at minute 0 still counts as a
  // later start and the test for being inside a range is skipped.
  for (int i = 0; i < 7; ++i, dayStart += kSecondsPerDay, day = (day + 1) % 7, minute = -1) {
    uint32_t best = UINT32_MAX;
    for (const auto& range : record->ranges[day]) {
      if (range[0] >= range[1]) continue;
      if (minute >= 0 && Contains(range, static_cast<int>(minute))) return from;
      if (range[0] > minute) best = std::min(best, dayStart + static_cast<uint32_t>(range[0]) * 60);
    }
    if (best != UINT32_MAX) return best;
  }
  // Nothing opens in the seven days looked at: the answer is the midnight after them, when a scan
  // can look again.
  return dayStart;
}

uint32_t FullTimeOf(const ScheduleTime& t) { return Convert_DT(&t.year); }

ScheduleTime ScheduleTimeOf(const platform::LocalTime& t) {
  return ScheduleTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
}

ScheduleTime Advanced(const ScheduleTime& t, int64_t seconds) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  // timegm takes the fields as UTC, so no daylight saving shift gets in. The seconds are added
  // afterwards and may be negative or cross a day: 23:59:30 plus 60 gives 00:00:30 of the next
  // day.
  const time_t base = timegm(&tm) + t.second + seconds;
  std::tm out{};
  gmtime_r(&base, &out);
  return ScheduleTime{uint16_t(out.tm_year + 1900), uint16_t(out.tm_mon + 1), uint16_t(out.tm_mday),
                      uint16_t(out.tm_hour), uint16_t(out.tm_min), uint16_t(out.tm_sec)};
}

bool IsActiveJob(uint32_t flags) {
  return flags != 0 && flags != SCHEDULE_UNUSED_10000 && !(flags & (SCHEDULE_KEPT | SCHEDULE_FINISHED_BITS));
}

bool IsVoiceJob(const ScheduleJob& job) { return (job.flags & SCHEDULE_VOICE_OR_TEXT) != 0; }

uint32_t JobTime(const ScheduleJob& job) {
  return FullTimeOf(job.startTime.year != 0 ? job.startTime : job.queueTime);
}

RecordChange ScanRecord(ScheduleJob& job, int64_t slot, const ScheduleNow& now, const TimeTables& tables,
                        const ScanLines& lines, ScanState& state) {
  if (!IsActiveJob(job.flags)) return RecordChange::kUnchanged;
  ++state.activeJobs;
  if (job.flags & SCHEDULE_TAKEN) {
    // A job that a line of this engine still runs is never released, however long its session
    // takes: it would be sent twice.
    const uint32_t started = FullTimeOf(job.startTime);
    // In a taken job startTime is read as the moment its run began; in a waiting job the same
    // field is the next start. A released job is not weighed in this call, so it can be chosen by
    // a later scan at the earliest.
    if (now.now > started + kReleaseSeconds && !(lines.runningHere && lines.runningHere(slot))) {
      job.flags &= ~uint32_t{SCHEDULE_TAKEN};
      return RecordChange::kReleased;
    }
    return RecordChange::kUnchanged;
  }
  // Year 0 means the job does not expire. Taken jobs have returned above, so a running job is not
  // ended here.
  if (job.expiryTime.year != 0 && FullTimeOf(job.expiryTime) < now.now) {
    job.flags |= SCHEDULE_FAILED;
    return RecordChange::kExpired;
  }
  const uint32_t mask = static_cast<uint32_t>(job.lineMask);
  if (!(mask & lines.freeLines)) {
    state.waitingLines |= mask & ~lines.freeLines;
    return RecordChange::kUnchanged;
  }
  if (IsVoiceJob(job) && !(mask & lines.freeVoiceLines)) {
    state.waitingLines |= mask;
    return RecordChange::kUnchanged;
  }
  const uint32_t t = JobTime(job);
  if (IsTimeTableOpen(tables, job.timeTable, now) && t <= now.now) {
    // The first of equals wins; a job lowered below priority -1 still runs when it is the only one.
    if (!state.dueFound || job.priority > state.bestPriority ||
        (job.priority == state.bestPriority && t < state.bestTime)) {
      state.dueFound = true;
      state.bestSlot = slot;
      state.bestTime = t;
      state.bestPriority = job.priority;
    }
  } else if (!state.dueFound) {
    // Skipped once a due job is found, because bestTime then belongs to that job.
    state.bestTime = std::min(state.bestTime, NextTimeTableOpening(tables, job.timeTable, now, t));
  }
  return RecordChange::kUnchanged;
}

bool ScanChoseJob(const ScanState& state, uint32_t now) { return state.dueFound && state.bestTime <= now; }

// The class is an index into failures and failureLimits. Success would fall into class 4, so
// ApplyAttempt asks for nonzero results only.
int FailureClass(int32_t result) {
  switch (result) {
    case 15: case 29: return 0;
    case 16: return 1;
    case 18: return 2;
    case 20: return 3;
    case 66: case 67: return 5;
    case 76: return 6;
    default: return 4;
  }
}

bool CountsAsAttempt(const AttemptOutcome& o) {
  if (o.modemErrors != 0) return false;
  if (std::find(std::begin(kNotCounted), std::end(kNotCounted), o.result) != std::end(kNotCounted)) return false;
  if (o.skipAddErrors &&
      std::find(std::begin(kSkippedWhenAsked), std::end(kSkippedWhenAsked), o.result) != std::end(kSkippedWhenAsked))
    return false;
  if (o.result == kResultNoDialTone && o.dialled.find_first_of("Ww") == std::string_view::npos) return false;
  return true;
}

// An attempt that does not count still records its result and gives up the taken flag, but leaves
// counters, page and priority alone and makes the job due again from localNow.
AttemptMarks ApplyAttempt(ScheduleJob& job, ScheduleJobDetail& d, const AttemptOutcome& o) {
  AttemptMarks marks;
  ScheduleTime next = o.localNow;
  d.lastResult = static_cast<int16_t>(o.result);
  job.flags &= ~uint32_t{SCHEDULE_TAKEN};
  const bool forwarding = (d.options & 1) && d.logSerial != 0;
  if (CountsAsAttempt(o)) {
    marks.counted = true;
    ++d.attempts;
    if (o.result == 0) {
      ++d.timesDone;
      if (d.timesDone >= std::max<uint16_t>(d.repetitions, 1)) {
        job.flags |= SCHEDULE_DONE;
        marks.ended = true;
        marks.markForwardedOk = forwarding;
        marks.deleteDocument = (job.flags & SCHEDULE_DELETE_DOCUMENT) != 0;
      } else {
        // Each repetition gets its whole allowance again and starts from its first page.
        for (int i = 0; i < SCHEDULE_FAILURE_CLASSES; ++i) d.failureLimits[i] += d.failures[i];
        job.priority = job.initialPriority;
        d.nextPage = d.firstPage;
        next = Advanced(o.localNow, int64_t{d.minutesBetweenRepetitions} * 60);
      }
    } else {
      d.nextPage = static_cast<uint16_t>(std::max<int32_t>(d.nextPage, o.pagesSent));
      const int c = FailureClass(o.result);
      ++d.failures[c];
      if (Reached(d.failures[c], d.failureLimits[c])) {
        job.flags |= SCHEDULE_FAILED;
        if (o.result == kResultPageQuality) job.flags &= ~uint32_t{SCHEDULE_FORWARDING};
      }
      const int8_t lowest = d.lowestPriority;
      // Worked out as int and stopped at the lowest: priority 1 with step 3 and lowest -1 gives
      // -1, not -2.
      if (job.priority > lowest) job.priority = static_cast<int8_t>(std::max<int>(job.priority - d.priorityStep, lowest));
      if (Reached(d.attempts, d.mostAttempts)) job.flags |= SCHEDULE_FAILED;
      if (job.flags & SCHEDULE_FAILED) {
        marks.ended = true;
        marks.markForwardingError = forwarding;
      } else {
        next = Advanced(o.localNow, d.secondsBetweenAttempts);
      }
    }
  }
  job.startTime = next;
  return marks;
}

bool MergeFinishedAttempt(const ScheduleJob& working, const ScheduleJobDetail& wd, ScheduleJob* file,
                          ScheduleJobDetail* fd) {
  // Another job in the slot, or the job removed: nothing of ours belongs there.
  if (std::memcmp(&file->queueTime, &working.queueTime, sizeof working.queueTime) != 0) return false;
  if (!(file->flags & SCHEDULE_BUSY_BITS)) return false;
  constexpr uint32_t kEngineFlags = SCHEDULE_TAKEN | SCHEDULE_DONE | SCHEDULE_FAILED | SCHEDULE_FORWARDING;
  const bool endedElsewhere = (file->flags & (SCHEDULE_KEPT | SCHEDULE_FINISHED_BITS)) != 0;
  if (endedElsewhere) {
    // ScanRecord passes over finished and kept jobs, so a taken flag left here would not be
    // released there.
    file->flags &= ~uint32_t{SCHEDULE_TAKEN};
  } else {
    // Replaces just these four flags, cleared ones included, so that whatever else another program
    // set in the record survives.
    file->flags = (file->flags & ~kEngineFlags) | (working.flags & kEngineFlags);
    file->startTime = working.startTime;
    file->priority = working.priority;
    fd->nextPage = wd.nextPage;
    std::memcpy(fd->failureLimits, wd.failureLimits, sizeof wd.failureLimits);
  }
  fd->lastResult = wd.lastResult;
  fd->attempts = wd.attempts;
  fd->timesDone = wd.timesDone;
  std::memcpy(fd->failures, wd.failures, sizeof wd.failures);
  std::memcpy(fd->remoteId, wd.remoteId, sizeof wd.remoteId);
  std::memcpy(fd->messageFile, wd.messageFile, sizeof wd.messageFile);
  return true;
}

}  // namespace sched
