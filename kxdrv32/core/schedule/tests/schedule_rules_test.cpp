// The schedule's decisions on records made in the test: which job a scan chooses, when a time
// table opens, and what each kind of result does to the job it ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kxdrv32/core/schedule/schedule_rules.h"

namespace sched {
namespace {

constexpr ScheduleTime kNow{2024, 3, 15, 10, 30, 0};  // a Friday

// Days count from Monday as 0, the index Tables() uses for its ranges, so Friday is 4; the minute
// counts from midnight, so 10:30 is 630. All three fields describe the one moment kNow: a new date
// there needs a new dayOfWeek here.
ScheduleNow Now() {
  ScheduleNow n;
  n.now = FullTimeOf(kNow);
  n.dayOfWeek = 4;
  n.minute = 10 * 60 + 30;
  return n;
}

// The offset is added to the day of the month with no carry into April, so it may be 16 at most.
// At(9, 0, 3) is Monday 18 March, 9:00.
uint32_t At(int hour, int minute, int dayOffset = 0) {
  return FullTimeOf(ScheduleTime{2024, 3, uint16_t(15 + dayOffset), uint16_t(hour), uint16_t(minute), 0});
}

// Tables 1..3: 1 open Friday 8:00-12:00; 2 open every day from 20:00; 3 open Monday 9:00-10:00 only.
TimeTables Tables() {
  TimeTables t;
  // This gives 2304 records, so tables 1 to 3 and the untouched table 200 exist, while table 30000
  // lies past the end.
  t.records.resize(TimeTableCapacity(0));
  t.records[1].ranges[4][0][0] = 8 * 60;
  t.records[1].ranges[4][0][1] = 12 * 60;
  for (int day = 0; day < 7; ++day) {
    t.records[2].ranges[day][0][0] = 20 * 60;
    t.records[2].ranges[day][0][1] = 24 * 60;
  }
  // Monday's range sits in the third slot and the first two stay at 0 to 0, so a lookup that
  // stopped at the first empty slot would miss this opening.
  t.records[3].ranges[0][2][0] = 9 * 60;
  t.records[3].ranges[0][2][1] = 10 * 60;
  return t;
}

// The tests fill this by position, {0, 10, 2} being priority, minutes ago and table, so moving a
// field can change what the cases mean without a compile error.
struct Job {
  int priority = 0;
  int minutesAgo = 10;  // queue time before now; negative: in the future
  int table = 0;
  uint32_t flags = SCHEDULE_TIMED;
  int32_t mask = -1;
  int startedSecondsAgo = -1;  // taken jobs: their start time
};

// Fields not set here stay zero, among them expiryTime. Jobs made this way are expected to be
// chosen, so a zero expiry must not count as expired.
ScheduleJob Make(const Job& j) {
  ScheduleJob job{};
  // The sign turns round here: 10 minutes ago becomes -600 seconds, and -7 becomes 420 seconds
  // ahead.
  job.queueTime = Advanced(kNow, -int64_t{j.minutesAgo} * 60);
  job.priority = job.initialPriority = static_cast<int8_t>(j.priority);
  job.timeTable = static_cast<int16_t>(j.table);
  job.flags = j.flags;
  job.lineMask = j.mask;
  if (j.startedSecondsAgo >= 0) job.startTime = Advanced(kNow, -j.startedSecondsAgo);
  return job;
}

struct ScanCase {
  const char* name;
  std::vector<Job> jobs;
  uint32_t freeLines, freeVoiceLines;
  int64_t runningSlot;  // a line of the engine runs this slot; -1 none
  int64_t chosen;       // -3 none due
  uint32_t bestTime;    // checked when no job is chosen; 0 = not checked
  uint32_t waitingLines;
};

// With {3, 60} and {5, -5} the job of priority 5 is due only in five minutes, so slot 0 with
// priority 3 is chosen. With tables 2 and 3 both closed, the openings are Friday 20:00 and Monday
// 9:00, and the earlier one is expected as the time of the next check.
TEST(ScheduleScan, ChoosesByPriorityTimeAndTimeTable) {
  const uint32_t now = Now().now;
  const ScanCase cases[] = {
      {"equal priority: the earlier time", {{0, 5}, {0, 20}, {0, 10}}, 1, 0, -1, 1, 0, 0},
      {"equal priority and time: the lower slot", {{0, 10}, {0, 10}}, 1, 0, -1, 0, 0, 0},
      {"higher priority first once due", {{3, 60}, {5, 1}}, 1, 0, -1, 1, 0, 0},
      {"higher priority not due yet", {{3, 60}, {5, -5}}, 1, 0, -1, 0, 0, 0},
      {"a job lowered below -1 still runs alone", {{-5, 10}}, 1, 0, -1, 0, 0, 0},
      {"open table", {{0, 10, 1}}, 1, 0, -1, 0, 0, 0},
      {"closed table: next check at its opening", {{0, 10, 2}}, 1, 0, -1, -3, At(20, 0), 0},
      {"closed table: the earliest opening of two", {{0, 10, 2}, {0, 10, 3}}, 1, 0, -1, -3, At(20, 0), 0},
      {"a table past the loaded ones: ten minutes on", {{0, 10, 30000}}, 1, 0, -1, -3, now + 600, 0},
      {"a future job: its own time", {{0, -7}}, 1, 0, -1, -3, now + 7 * 60, 0},
      {"finished, kept and free records are passed over",
       {{9, 10, 0, SCHEDULE_DONE}, {9, 10, 0, SCHEDULE_FAILED}, {9, 10, 0, SCHEDULE_KEPT | SCHEDULE_TIMED},
        {9, 10, 0, 0}, {9, 10, 0, SCHEDULE_UNUSED_10000}, {1, 10}},
       1, 0, -1, 5, 0, 0},
      {"the job's lines are busy", {{0, 10, 0, SCHEDULE_TIMED, 0b10}}, 0b01, 0, -1, -3, 0, 0b10},
      {"a voice job without a free voice line", {{0, 10, 0, SCHEDULE_TIMED | SCHEDULE_VOICE_OR_TEXT, 0b11}},
       0b11, 0, -1, -3, 0, 0b11},
      {"a voice job on the voice line", {{0, 10, 0, SCHEDULE_TIMED | SCHEDULE_VOICE_OR_TEXT}}, 0b11, 0b10, -1, 0, 0, 0},
      {"a taken job is not chosen", {{0, 10, 0, SCHEDULE_TIMED | SCHEDULE_TAKEN, -1, 10}}, 1, 0, -1, -3, 0, 0},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TimeTables tables = Tables();
    ScanLines lines;
    lines.freeLines = c.freeLines;
    lines.freeVoiceLines = c.freeVoiceLines;
    lines.runningHere = [&c](int64_t slot) { return slot == c.runningSlot; };
    // One state must serve all records of a case, since each is weighed against the best so far; a
    // new one per case keeps an earlier result out.
    ScanState state;
    for (size_t i = 0; i < c.jobs.size(); ++i) {
      ScheduleJob job = Make(c.jobs[i]);
      ScanRecord(job, static_cast<int64_t>(i), Now(), tables, lines, state);
    }
    // bestSlot is read only after ScanChoseJob agrees, because a scan with nothing due still
    // leaves a bestTime. The cases write kNoJobDue as -3.
    EXPECT_EQ(ScanChoseJob(state, now) ? state.bestSlot : kNoJobDue, c.chosen);
    if (c.bestTime) {
      EXPECT_EQ(state.bestTime, c.bestTime);
    }
    EXPECT_EQ(state.waitingLines, c.waitingLines);
  }
}

// Release needs both a start long enough ago and no line running the job. The cases place the time
// limit between 30 and 46 seconds, so a job just taken is left alone even when no line reports it
// yet.
TEST(ScheduleScan, ReleasesOnlyJobsNoLineRuns) {
  struct Case {
    const char* name;
    int startedSecondsAgo;
    bool running;
    RecordChange change;
  } cases[] = {
      {"taken 30 s ago", 30, false, RecordChange::kUnchanged},
      {"taken 46 s ago, no line runs it", 46, false, RecordChange::kReleased},
      {"taken 46 s ago, its line still runs it", 46, true, RecordChange::kUnchanged},
      {"a session of three hours is not sent twice", 3 * 3600, true, RecordChange::kUnchanged},
      {"left by an engine that stopped", 3 * 3600, false, RecordChange::kReleased},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScheduleJob job = Make({0, 10, 0, SCHEDULE_TIMED | SCHEDULE_TAKEN, -1, c.startedSecondsAgo});
    ScanLines lines;
    lines.freeLines = 1;
    lines.runningHere = [&c](int64_t) { return c.running; };
    ScanState state;
    EXPECT_EQ(ScanRecord(job, 0, Now(), Tables(), lines, state), c.change);
    // ScanRecord changes the record in place, so its return value and the flag must agree: TAKEN
    // goes exactly when kReleased comes back.
    EXPECT_EQ((job.flags & SCHEDULE_TAKEN) != 0, c.change != RecordChange::kReleased);
    EXPECT_FALSE(ScanChoseJob(state, Now().now));  // a released job waits for the next scan
  }
}

TEST(ScheduleScan, ExpiredJobIsGivenUp) {
  ScheduleJob job = Make({});
  job.expiryTime = Advanced(kNow, -1);
  ScanLines lines;
  lines.freeLines = 1;
  ScanState state;
  EXPECT_EQ(ScanRecord(job, 0, Now(), Tables(), lines, state), RecordChange::kExpired);
  EXPECT_TRUE(job.flags & SCHEDULE_FAILED);
  EXPECT_FALSE(ScanChoseJob(state, Now().now));
  ScheduleJob later = Make({});
  later.expiryTime = Advanced(kNow, 60);
  // The second job enters the same state, which shows that the expired one left no claim there:
  // slot 1 becomes the best.
  EXPECT_EQ(ScanRecord(later, 1, Now(), Tables(), lines, state), RecordChange::kUnchanged);
  EXPECT_EQ(state.bestSlot, 1);
}

// When the search finds no opening it returns the midnight a week on: for the empty table, 10:30
// less 630 minutes plus seven days is 22 March, 0:00. Table 1 asked from 13:00 gets that midnight
// too, not 8:00, so the result is a time to look again and not always an opening.
TEST(ScheduleTimeTables, OpenAndNextOpening) {
  const TimeTables tables = Tables();
  const ScheduleNow now = Now();
  struct Case {
    const char* name;
    int table;
    uint32_t t;
    bool openNow;
    uint32_t next;
  } cases[] = {
      {"table 0 any time", 0, now.now + 99, true, now.now + 99},
      {"inside today's range", 1, now.now, true, now.now},
      {"later today inside the range", 1, At(11, 0), true, At(11, 0)},
      {"after today's range: a week on, at midnight", 1, At(13, 0), true, At(0, 0, 7)},
      {"evening table", 2, now.now, false, At(20, 0)},
      {"Monday table from Friday", 3, now.now, false, At(9, 0, 3)},
      {"a time in the past counts from now", 2, now.now - 3600, false, At(20, 0)},
      {"an empty table: closed a week", 200, now.now, false, now.now - (10 * 60 + 30) * 60 + 7 * 86400},
      {"a negative table is closed", -1, now.now, false, now.now + 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whether a table is open depends on now alone; c.t goes only to the search below. That is why
    // table 1 counts as open in the 13:00 case.
    EXPECT_EQ(IsTimeTableOpen(tables, c.table, now), c.openNow);
    EXPECT_EQ(NextTimeTableOpening(tables, c.table, now, c.t), c.next);
  }
  // The capacity does not simply grow with the argument: 0 gives 2304 and 55800 gives 512.
  EXPECT_EQ(TimeTableCapacity(0), 2304u);
  EXPECT_EQ(TimeTableCapacity(186 * 300), 512u);
}

// The defaults describe a job with none of its five attempts used, and a case names only what
// differs. Designated initializers must follow the declaration order, so the fields cannot be
// reordered freely.
struct AttemptCase {
  const char* name;
  int32_t result;
  const char* dialled = "5551234";
  bool skipAddErrors = false;
  int32_t modemErrors = 0;
  // What the job was before.
  uint16_t attempts = 0, mostAttempts = 5, timesDone = 0, repetitions = 1;
  // Becomes failureLimits[1], the class FailureClass gives for result 16.
  uint16_t limit16 = 3;
  int8_t priority = 5;
  // Expected.
  bool counted = true;
  uint32_t endFlag = 0;  // DONE or FAILED
  // Counted from kNow. An attempt that is not counted keeps 0: the job is due again at once.
  int64_t nextInSeconds = 0;
  int8_t priorityAfter = 5;
};

// A counted failure lowers the priority by 2, but not below 0: 5 becomes 3, and 1 becomes 0. It is
// given up when attempts reach mostAttempts (4 + 1 = 5) or its class reaches its limit. A success
// with repetitions left returns to the initial priority 5 and waits 60 minutes, 3600 seconds.
TEST(ScheduleAttempts, ResultsCountRetryRepeatAndGiveUp) {
  const AttemptCase cases[] = {
      {.name = "busy: retried after the interval", .result = 16, .nextInSeconds = 300, .priorityAfter = 3},
      {.name = "busy at its limit: given up", .result = 16, .limit16 = 1, .endFlag = SCHEDULE_FAILED, .priorityAfter = 3},
      {.name = "the last attempt fails: given up", .result = 18, .attempts = 4, .endFlag = SCHEDULE_FAILED, .priorityAfter = 3},
      {.name = "priority stops at the lowest", .result = 18, .priority = 1, .nextInSeconds = 300, .priorityAfter = 0},
      {.name = "success: done", .result = 0, .endFlag = SCHEDULE_DONE},
      {.name = "success, repetitions left: again after the period", .result = 0, .repetitions = 3, .priority = 2,
       .nextInSeconds = 3600, .priorityAfter = 5},
      {.name = "third success of three: done", .result = 0, .timesDone = 2, .repetitions = 3, .endFlag = SCHEDULE_DONE},
      {.name = "no dial tone without W: not counted", .result = 25, .counted = false},
      {.name = "no dial tone with W: counted", .result = 25, .dialled = "9W5551234", .nextInSeconds = 300,
       .priorityAfter = 3},
      {.name = "result 23 skipped when asked", .result = 23, .skipAddErrors = true, .counted = false},
      {.name = "result 23 counted otherwise", .result = 23, .nextInSeconds = 300, .priorityAfter = 3},
      {.name = "the modem failed: not counted", .result = 18, .modemErrors = 1, .counted = false},
      {.name = "stopped by the user: not counted", .result = 5, .counted = false},
      {.name = "telephony failure: not counted", .result = 101, .counted = false},
  };
  for (const AttemptCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScheduleJob job = Make({c.priority});
    // Make() sets both priorities alike; setting this one apart lets the case that starts at 2
    // show the return to 5.
    job.initialPriority = 5;
    job.flags |= SCHEDULE_TAKEN;
    ScheduleJobDetail d{};
    d.attempts = c.attempts;
    d.mostAttempts = c.mostAttempts;
    d.timesDone = c.timesDone;
    d.repetitions = c.repetitions;
    d.secondsBetweenAttempts = 300;
    d.minutesBetweenRepetitions = 60;
    d.priorityStep = 2;
    d.lowestPriority = 0;
    d.firstPage = 1;
    // One past firstPage, so the checks below can tell a failure, which keeps 2, from a new
    // repetition, which goes back to 1.
    d.nextPage = 2;
    for (uint16_t& l : d.failureLimits) l = 3;
    // Must follow the loop, which would otherwise overwrite it with 3.
    d.failureLimits[1] = c.limit16;
    AttemptOutcome o;
    o.result = c.result;
    o.dialled = c.dialled;
    o.skipAddErrors = c.skipAddErrors;
    o.modemErrors = c.modemErrors;
    o.pagesSent = 1;
    o.localNow = kNow;
    const ScheduleJobDetail before = d;
    const AttemptMarks marks = ApplyAttempt(job, d, o);
    EXPECT_EQ(marks.counted, c.counted);
    EXPECT_EQ(d.attempts, c.attempts + (c.counted ? 1 : 0));
    // The result is stored even when the attempt is not counted, and TAKEN is cleared in every
    // case, or the job could not be chosen again.
    EXPECT_EQ(d.lastResult, c.result);
    EXPECT_FALSE(job.flags & SCHEDULE_TAKEN);
    EXPECT_EQ(job.flags & (SCHEDULE_DONE | SCHEDULE_FAILED), c.endFlag);
    EXPECT_EQ(marks.ended, c.endFlag != 0);
    if (!c.endFlag) {
      EXPECT_EQ(FullTimeOf(job.startTime), FullTimeOf(kNow) + c.nextInSeconds);
    }
    EXPECT_EQ(job.priority, c.counted ? c.priorityAfter : c.priority);
    if (!c.counted) {
      EXPECT_EQ(std::memcmp(d.failures, before.failures, sizeof d.failures), 0);
      EXPECT_EQ(d.timesDone, before.timesDone);
    } else if (c.result != 0) {
      EXPECT_EQ(d.failures[FailureClass(c.result)], 1);
      EXPECT_EQ(d.nextPage, 2);  // pages already confirmed are not sent again
    } else {
      EXPECT_EQ(d.timesDone, c.timesDone + 1);
      if (!c.endFlag) {
        EXPECT_EQ(d.nextPage, d.firstPage);
      }
    }
  }
}

// Failure counts run on over repetitions, so the success raises the limit by the failures already
// made: 2 + 1 = 3. The next busy result makes the count 2, still below 3, and the one after
// reaches 3 and ends the job.
TEST(ScheduleAttempts, RepetitionGetsItsFullFailureAllowance) {
  ScheduleJob job = Make({});
  ScheduleJobDetail d{};
  d.repetitions = 2;
  // Four attempts are made in all, so this limit cannot be what ends the job.
  d.mostAttempts = 10;
  d.failureLimits[1] = 2;
  AttemptOutcome o;
  o.localNow = kNow;
  o.dialled = "1";
  o.result = 16;
  ApplyAttempt(job, d, o);  // one busy of the two allowed
  o.result = 0;
  ApplyAttempt(job, d, o);  // the first repetition succeeds
  EXPECT_EQ(d.failureLimits[1], 3);
  o.result = 16;
  ApplyAttempt(job, d, o);
  EXPECT_FALSE(job.flags & SCHEDULE_FAILED) << "the second repetition has two busy results of its own";
  ApplyAttempt(job, d, o);
  EXPECT_TRUE(job.flags & SCHEDULE_FAILED);
}

// The class is the index into both failures and failureLimits, so results of one class, such as 15
// and 29, use up the same allowance.
TEST(ScheduleAttempts, FailureClasses) {
  const std::pair<int32_t, int> cases[] = {{15, 0}, {29, 0}, {16, 1}, {18, 2}, {20, 3}, {17, 4},
                                           {1, 4},  {66, 5}, {67, 5}, {76, 6}};
  for (auto [result, cls] : cases) EXPECT_EQ(FailureClass(result), cls) << result;
}

// The working copy carries the finished attempt, the file record what others did meanwhile. The
// merge must bring over the attempt's counts and result without undoing a cancel, a keep, a
// removal or an edit.
TEST(ScheduleMerge, KeepsWhatOthersChanged) {
  ScheduleJob working = Make({});
  working.flags |= SCHEDULE_TAKEN;
  // The failure limits stay 0 here, yet the first case expects a job without FAILED, so a limit of
  // 0 must not end it at its first failure.
  ScheduleJobDetail wd{};
  AttemptOutcome o;
  o.result = 16;
  o.dialled = "1";
  o.localNow = kNow;
  wd.secondsBetweenAttempts = 60;
  wd.mostAttempts = 5;
  ApplyAttempt(working, wd, o);

  struct Case {
    const char* name;
    uint32_t fileFlags;
    bool otherJob;
    bool written;
    uint32_t flagsAfter;
  } cases[] = {
      {"running as it was", SCHEDULE_TIMED | SCHEDULE_TAKEN, false, true, SCHEDULE_TIMED},
      {"cancelled meanwhile stays cancelled", SCHEDULE_TIMED | SCHEDULE_TAKEN | SCHEDULE_FAILED, false, true,
       SCHEDULE_TIMED | SCHEDULE_FAILED},
      {"kept meanwhile stays kept", SCHEDULE_KEPT | SCHEDULE_TAKEN, false, true, SCHEDULE_KEPT},
      {"removed meanwhile stays removed", 0, false, false, 0},
      {"the slot holds another job", SCHEDULE_TIMED, true, false, SCHEDULE_TIMED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScheduleJob file = Make({});
    file.flags = c.fileFlags;
    // The queue time tells whether the slot still holds the same job: five seconds' difference
    // means another one, while the changed line mask below does not.
    if (c.otherJob) file.queueTime = Advanced(kNow, 5);
    file.lineMask = 0b100;  // edited by the user meanwhile
    ScheduleJobDetail fd{};
    std::strcpy(fd.dialNumber, "777");  // edited by the user meanwhile
    const ScheduleJob fileBefore = file;
    EXPECT_EQ(MergeFinishedAttempt(working, wd, &file, &fd), c.written);
    EXPECT_EQ(file.flags, c.flagsAfter);
    EXPECT_EQ(file.lineMask, 0b100);
    EXPECT_STREQ(fd.dialNumber, "777");
    if (!c.written) {
      EXPECT_EQ(std::memcmp(&file, &fileBefore, sizeof file), 0);
      continue;
    }
    EXPECT_EQ(fd.attempts, 1);
    EXPECT_EQ(fd.lastResult, 16);
    // A cancelled or kept job keeps the start time from the file; only a job still running takes
    // the retry time, kNow plus 60 seconds.
    const bool ended = c.fileFlags & (SCHEDULE_FAILED | SCHEDULE_KEPT);
    EXPECT_EQ(std::memcmp(&file.startTime, ended ? &fileBefore.startTime : &working.startTime, sizeof file.startTime), 0);
  }
}

}  // namespace
}  // namespace sched
