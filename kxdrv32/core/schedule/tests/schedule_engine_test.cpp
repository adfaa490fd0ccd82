// The schedule step on real schedule files and the test clock: a job is given to its line at its
// time, retried after a busy result, written back with its counters, never started twice, and a
// job another program cancelled while it ran stays cancelled. The line's session is played by the
// test: the send command is recorded and the session end is the test's.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <map>
#include <set>
#include <vector>

#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/line_window.h"
#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/schedule/schedule_engine.h"
#include "kxdrv32/core/schedule/schedule_rules.h"
#include "kxdrv32/core/schedule/tests/schedule_test_support.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"

namespace {

using kxtest::ScheduleFiles;

// A copy of what the line was given at the start, so that checks made after the session has ended
// still see it.
struct Started {
  int line;
  int code;
  EngineJobBlock job;
  int64_t slot;
};
// Global because RecordStart is a free function without access to the fixture; SetUp empties it
// for each test.
std::vector<Started> gStarted;

// Takes the place of starting a line thread: it notes the command and marks the line busy, and the
// line stays so until EndSession sets threadMode back to 0.
int RecordStart(LineContext* ctx, int code) {
  gStarted.push_back({ctx->lineNumber, code, ctx->job, ctx->scheduleJob.slot.load()});
  ctx->threadMode = 1;  // the send runs
  return 0;
}

// A test puts a job into the files with Put, runs a schedule step with Tick, finds the start in
// gStarted, ends the session with EndSession and reads the outcome with Record. Time moves when
// the test moves the clock.
class ScheduleEngine : public kxtest::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    kxtest::RemoveScheduleFiles();
    ResetSchedule();
    InstallScheduleCalls();
    gStartLineThread = &RecordStart;
    gStarted.clear();
    // A fixed Friday morning, so that the expected times do not depend on when the tests run.
    clock_.SetLocalTime(2024, 3, 15, 10, 0, 0);
  }
  void TearDown() override {
    ResetSchedule();
    gLineJobs = LineJobCalls{};
    SessionTest::TearDown();
  }
  // The context of line `n` has to exist already, so the tests call OneLine or Lines first.
  // `pause` is in seconds.
  LineContext* Line(int n, int pause = 0) {
    LineContext* ctx = gEngine.contexts[n];
    EXPECT_EQ(AllocLogRing(ctx), 0);
    ctx->scheduleOn = 1;
    std::lock_guard lock(ctx->settingsLock);
    ctx->settings.pause = pause;
    return ctx;
  }
  // As the tests use the result, 1 means a job was started, 2 that a scan found none to start, and
  // 0 that the step did not get as far, before the check time or while the line rests.
  int Tick() {
    gEngine.stepCounter = 6;
    return ScheduleTick();
  }
  // The clock takes milliseconds.
  void Advance(int seconds) { clock_.Advance(static_cast<uint32_t>(seconds) * 1000u); }
  ScheduleTime Now() const { return kxtest::TimeOf(clock_.localTime()); }
  uint32_t FullNow() const { return sched::FullTimeOf(Now()); }

  // Puts a job queued `ago` seconds before now into `slot`.
  void Put(int64_t slot, const std::string& numbers, int ago = 60, uint16_t secondsBetween = 60) {
    ScheduleJob job;
    ScheduleJobDetail detail;
    kxtest::MakeFaxJob(&job, &detail, "/tmp/doc.tif", numbers, "job " + std::to_string(slot));
    detail.secondsBetweenAttempts = secondsBetween;
    // A negative `ago` queues the job in the future: -600 makes it due in ten minutes, since a job
    // without a start time goes by its queue time.
    job.queueTime = sched::Advanced(Now(), -ago);
    ScheduleFiles files;
    ASSERT_TRUE(files.ok());
    ASSERT_TRUE(files.Write(slot, job, &detail));
  }
  // Reads the files rather than the line's working copies, so the checks see what another program
  // would see.
  std::pair<ScheduleJob, ScheduleJobDetail> Record(int64_t slot) {
    ScheduleJob job{};
    ScheduleJobDetail detail{};
    ScheduleFiles files(false);
    EXPECT_TRUE(files.Read(slot, &job, &detail));
    return {job, detail};
  }
  // The line's session ends with `result`, the number it dialled being `dialled`.
  void EndSession(LineContext* ctx, int32_t result, const std::string& dialled, int pagesSent = 0) {
    ctx->sessionLog.lastResult = result;
    ctx->session.dialNumber = dialled;
    ctx->session.pagesSent = pagesSent;
    // Any modem error would keep the attempt from being counted, whatever `result` is.
    ctx->modemErrorCount = 0;
    FinishScheduledJob(ctx);
    // Freed only after the job has been written back, so the line counts as busy until the record
    // is up to date.
    ctx->threadMode = 0;
  }
};

TEST_F(ScheduleEngine, SendsAtItsTimeRetriesABusyRemoteAndEndsTheJob) {
  LineContext* ctx = OneLine();
  Line(1);
  Put(0, "5551111; 5552222", -600);  // due in ten minutes
  EXPECT_EQ(Tick(), 2);
  EXPECT_TRUE(gStarted.empty());
  // The job is 600 seconds away, yet the next look comes after 180 at the latest.
  EXPECT_EQ(ScheduleNextCheckTime(), FullNow() + 180);

  Advance(601);
  // Drops the wait for the next check, so that the following step scans at once.
  gSchedule.resetCheckTime();
  ASSERT_EQ(Tick(), 1);
  ASSERT_EQ(gStarted.size(), 1u);
  EXPECT_EQ(gStarted[0].code, kCmdSend);
  EXPECT_EQ(gStarted[0].job.kind & kKindScheduled, kKindScheduled);
  EXPECT_EQ(gStarted[0].job.file, "/tmp/doc.tif");
  EXPECT_EQ(gStarted[0].job.firstPage, 1);
  EXPECT_EQ(gStarted[0].slot, 0);
  // The number of attempts so far picks from the list: 0 gives the first number, 1 the second.
  EXPECT_EQ(ScheduleNumber(gStarted[0].job.number, ctx->scheduleJob.detail.attempts), "5551111");
  auto [taken, takenDetail] = Record(0);
  EXPECT_TRUE(taken.flags & SCHEDULE_TAKEN);
  EXPECT_EQ(taken.takenByLine, 1);

  // The session outlasts the release time: the job is neither released nor started again.
  Advance(3 * 3600);
  gSchedule.resetCheckTime();
  EXPECT_NE(Tick(), 1);
  EXPECT_EQ(gStarted.size(), 1u);
  EXPECT_TRUE(Record(0).first.flags & SCHEDULE_TAKEN);

  // Result 16 falls into failure class 1 and counts as an attempt, so the next start is now plus
  // the 60 seconds that Put sets by default.
  EndSession(ctx, 16, "5551111");
  auto [busy, busyDetail] = Record(0);
  EXPECT_FALSE(busy.flags & (SCHEDULE_TAKEN | SCHEDULE_FINISHED_BITS));
  EXPECT_EQ(busyDetail.attempts, 1);
  EXPECT_EQ(busyDetail.lastResult, 16);
  EXPECT_EQ(busyDetail.failures[1], 1);
  EXPECT_EQ(sched::FullTimeOf(busy.startTime), FullNow() + 60);

  Advance(30);
  EXPECT_EQ(Tick(), 2);  // not due before its interval
  // 30 + 31 = 61 seconds since the busy result, one past the interval.
  Advance(31);
  gSchedule.resetCheckTime();
  ASSERT_EQ(Tick(), 1);
  ASSERT_EQ(gStarted.size(), 2u);
  // The second attempt dials the second number of the list.
  EXPECT_EQ(ScheduleNumber(gStarted[1].job.number, ctx->scheduleJob.detail.attempts), "5552222");
  EndSession(ctx, 0, "5552222");
  auto [done, doneDetail] = Record(0);
  EXPECT_TRUE(done.flags & SCHEDULE_DONE);
  EXPECT_EQ(doneDetail.attempts, 2);
  EXPECT_EQ(doneDetail.timesDone, 1);
  EXPECT_EQ(doneDetail.lastResult, 0);
  // Well past any retry interval: a finished job is no longer active, so the scan passes over it.
  Advance(600);
  gSchedule.resetCheckTime();
  EXPECT_EQ(Tick(), 2);
  EXPECT_EQ(gStarted.size(), 2u);
}

TEST_F(ScheduleEngine, TheScheduleProgramHearsOfEachJobStartedAndEnded) {
  // Has to exist before the first step, or the notice of the start would be missed.
  kxtest::Recorder scheduleProgram("Tfm2", "MovraFax & Voice - schedule");
  LineContext* ctx = OneLine();
  Line(1);
  Put(3, "5551111");
  ASSERT_EQ(Tick(), 1);
  EndSession(ctx, 0, "5551111");
  std::vector<std::pair<uint64_t, int64_t>> notices;
  for (const platform::Msg& m : scheduleProgram.got())
    if (m.message == 0x400 + 1) notices.push_back({m.wParam, m.lParam});
  // The second value is the slot, 3. The first differs by one between the two notices: 1 is added
  // when the job starts and 0 when it ends.
  const std::vector<std::pair<uint64_t, int64_t>> expected = {{65536 + 1, 3}, {65536 + 0, 3}};
  EXPECT_EQ(notices, expected);
}

TEST_F(ScheduleEngine, AForwardedMessageIsMarkedOnceItsJobSucceedsOrIsGivenUp) {
  LineContext* ctx = OneLine();
  Line(1);
  TLogRecord received{};
  received.CommentLength = 4;
  std::memcpy(received.Comment, "call", 4);
  ASSERT_GT(CallWriteReport(ctx, &received), 0);
  ASSERT_GT(CallWriteReport(ctx, &received), 0);
  // Read back because the marking goes by the serial numbers the log gave the records.
  const std::vector<TLogRecord> before = Records();
  ASSERT_EQ(before.size(), 2u);
  MarkForwardedRecord(ctx, before[1].Serial, 0x8000000);
  // Set before the second call, because the text added to the comment names this result.
  ctx->sessionLog.lastResult = 16;
  MarkForwardedRecord(ctx, before[0].Serial, 0);
  const std::vector<TLogRecord> after = Records();
  ASSERT_EQ(after.size(), 2u);
  // A nonzero mark is added to the flags already there and leaves the comment alone; a mark of 0
  // leaves the flags alone and adds the error text to the comment.
  EXPECT_EQ(after[1].Flags2, before[1].Flags2 | 0x8000000);
  EXPECT_EQ(std::string(after[1].Comment, after[1].CommentLength), "call");
  EXPECT_EQ(after[0].Flags2, before[0].Flags2);
  EXPECT_EQ(std::string(after[0].Comment, after[0].CommentLength), "call (Forwarding error 16)");
}

TEST_F(ScheduleEngine, AJobCancelledWhileItRunsStaysCancelled) {
  struct Case {
    const char* name;
    uint32_t cancel;  // flags another program leaves; 0 removes the job
  } cases[] = {{"given up by the user", SCHEDULE_TIMED | SCHEDULE_FAILED}, {"removed", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test, so each case clears the engine, the files and the
    // recorded starts itself.
    ResetEngineState();
    gEngine.dataFolder = kxtest::KxlibDataFolder();
    kxtest::RemoveScheduleFiles();
    ResetSchedule();
    gStarted.clear();
    LineContext* ctx = OneLine();
    Line(1);
    Put(0, "5551111");
    ASSERT_EQ(Tick(), 1);
    ScheduleJob cancelled{};
    {
      ScheduleFiles other;
      ASSERT_TRUE(other.ok());
      ASSERT_TRUE(other.Read(0, &cancelled));
      cancelled.flags = c.cancel;
      // A removed job leaves a blank record. Its queue time no longer matches the working copy, so
      // the merge writes nothing into it.
      if (!c.cancel) cancelled = ScheduleJob{};
      ASSERT_TRUE(other.Write(0, cancelled));
    }
    // Left to itself, result 16 would send the job back to waiting with a new start time.
    EndSession(ctx, 16, "5551111");
    const ScheduleJob after = Record(0).first;
    EXPECT_EQ(after.flags, c.cancel & ~uint32_t{SCHEDULE_TAKEN});
    // An unchanged start time shows that the engine did not write its retry time over the other
    // program's record.
    EXPECT_EQ(std::memcmp(&after.startTime, &cancelled.startTime, sizeof after.startTime), 0);
    Advance(3600);
    gSchedule.resetCheckTime();
    EXPECT_EQ(Tick(), 2);
    EXPECT_EQ(gStarted.size(), 1u);
  }
}

TEST_F(ScheduleEngine, TwoLinesNeverRunOneJobTwiceAndPauseSpacesTheJobs) {
  Lines(2, 0b11);
  LineContext* one = Line(1, 120);
  LineContext* two = Line(2, 120);
  Put(0, "5551111");
  ASSERT_EQ(Tick(), 1);
  ASSERT_EQ(gStarted.size(), 1u);
  EXPECT_EQ(gStarted[0].line, 1);
  for (int i = 0; i < 3; ++i) {
    // Each round goes an hour on, far past the 45 seconds after which a job that no line runs
    // would be released.
    Advance(3600);
    gSchedule.resetCheckTime();
    EXPECT_NE(Tick(), 1);
  }
  EXPECT_EQ(gStarted.size(), 1u) << "line 2 must not take the job line 1 runs";
  two->scheduleOn = 0;  // only line 1 from now on
  EndSession(one, 0, "5551111");
  Put(1, "5553333");
  gSchedule.resetCheckTime();
  EXPECT_EQ(Tick(), 0) << "line 1 rests for its Pause";
  // 119 seconds are one short of the pause of 120, and the one that follows completes it.
  Advance(119);
  EXPECT_EQ(Tick(), 0);
  Advance(1);
  ASSERT_EQ(Tick(), 1);
  EXPECT_EQ(gStarted.back().slot, 1);
}

TEST_F(ScheduleEngine, TimeTableClosedUntilEveningChecksBackWithinThreeMinutes) {
  OneLine();
  Line(1);
  {
    // Table 1 opens at 20:00 on every day.
    std::vector<sched::TimeTableRecord> tables(2);
    for (auto& day : tables[1].ranges) {
      day[0][0] = 20 * 60;
      // The end is excluded, so 1440 keeps the table open through the last minute of the day.
      day[0][1] = 24 * 60;
    }
    int32_t strategy = -1;
    ASSERT_EQ(OpenShedFiles(nullptr, nullptr, &strategy), 1);
    ASSERT_EQ(pwrite(strategy, tables.data(), tables.size() * sizeof tables[0], 0), ssize_t(tables.size() * sizeof tables[0]));
    CloseShedFiles(-1, -1, strategy);
  }
  Put(0, "5551111");
  {
    // Record closes its files before they are opened again for writing. The job is then written
    // without its detail, which stays as Put left it.
    auto [job, detail] = Record(0);
    ScheduleFiles files;
    job.timeTable = 1;
    ASSERT_TRUE(files.Write(0, job));
  }
  // The job was queued at 09:59 and is long late, so its opening is counted from now: minute 1198
  // to minute 1200 is 120 seconds.
  clock_.SetLocalTime(2024, 3, 15, 19, 58, 0);
  gSchedule.resetCheckTime();
  EXPECT_EQ(Tick(), 2);
  EXPECT_EQ(ScheduleNextCheckTime(), FullNow() + 120);  // 20:00 is before now + 180 s
  Advance(60);
  EXPECT_EQ(Tick(), 0) << "no scan before the check time while the files stay as they are";
  // 60 + 61 = 121 seconds bring the clock to 20:00:01. The check time has passed by itself, so no
  // reset is needed.
  Advance(61);
  EXPECT_EQ(Tick(), 1);
}

// One of the programs that put jobs in while the engine runs (started by the test below, in a
// process of its own): puts 25 jobs one by one and cancels every third one it put.
constexpr int kPutters = 4, kJobsEach = 25;

TEST(ScheduleChild, PutsAndCancels) {
  const char* child = std::getenv("KX_SCHEDULE_CHILD");
  // In an ordinary run of all tests the variable is not set and this one is skipped.
  if (!child) GTEST_SKIP() << "run by ScheduleEngine.FourProgramsPutAndCancelWhileTheEngineSends";
  for (int i = 0; i < kJobsEach; ++i) {
    ScheduleJob job;
    ScheduleJobDetail detail;
    const std::string name = std::string("c") + child + "-" + std::to_string(i);
    kxtest::MakeFaxJob(&job, &detail, "/tmp/doc.tif", "555" + std::to_string(i), name);
    ASSERT_EQ(PutInSheduleEx(&job, &detail, 1, -1), 0);
    // True for i = 2, 5, ... 23, so each program tries to cancel eight jobs, those numbered 1, 4,
    // ... 22.
    if (i % 3 == 2) {
      ScheduleFiles files;
      ASSERT_TRUE(files.ok());
      const std::string victim = std::string("c") + child + "-" + std::to_string(i - 1);
      // The slot is not known here, so the job is looked up by its description, which differs for
      // every job.
      for (int64_t slot = 0; slot < files.Count(); ++slot) {
        ScheduleJob j;
        ScheduleJobDetail d;
        ASSERT_TRUE(files.Read(slot, &j, &d));
        if (kxtest::DescriptionOf(d) != victim) continue;
        // The engine may have sent the job already; a finished one keeps its outcome.
        if (!(j.flags & SCHEDULE_FINISHED_BITS)) {
          // Adds the flag to those present, so a job running at this moment keeps its taken flag
          // until the engine writes it back.
          j.flags |= SCHEDULE_FAILED;
          ASSERT_TRUE(files.Write(slot, j));
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
}

TEST_F(ScheduleEngine, FourProgramsPutAndCancelWhileTheEngineSends) {
  // The programs stamp their jobs with the real clock; the engine's clock runs a day ahead, so
  // every job is due as soon as it is in.
  const time_t tomorrow = time(nullptr) + 86400;
  std::tm t{};
  localtime_r(&tomorrow, &t);
  clock_.SetLocalTime(uint16_t(t.tm_year + 1900), uint16_t(t.tm_mon + 1), uint16_t(t.tm_mday), uint16_t(t.tm_hour),
                      uint16_t(t.tm_min), uint16_t(t.tm_sec));
  LineContext* ctx = OneLine();
  Line(1);
  std::vector<pid_t> children;
  for (int c = 0; c < kPutters; ++c) {
    std::string filter = "--gtest_filter=ScheduleChild.PutsAndCancels";
    std::string env = "KX_SCHEDULE_CHILD=" + std::to_string(c);
    std::vector<std::string> environment = {env};
    // The child's own variable stands first in the list, ahead of anything inherited.
    for (char** e = environ; *e; ++e) environment.push_back(*e);
    std::vector<char*> envp;
    // The pointers lead into the strings of `environment`, so that list must be complete before
    // this loop.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
    children.push_back(pid);
  }
  std::multiset<std::string> sent;
  // Measured on the real clock, because the test clock moves only with Advance.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int running = kPutters, idleScans = 0;
  // Goes on after the last program has ended until three scans have found nothing to send, so that
  // jobs put in at the very end are sent too.
  while (std::chrono::steady_clock::now() < deadline && (running > 0 || idleScans < 3)) {
    gSchedule.resetCheckTime();
    const int result = Tick();
    if (ctx->scheduleJob.slot != -1) {
      // Noted before EndSession, which gives the job back.
      sent.insert(kxtest::DescriptionOf(ctx->scheduleJob.detail));
      EndSession(ctx, 0, "555");
      idleScans = 0;
    } else if (result == 2 && running == 0) {
      ++idleScans;
    }
    for (pid_t& pid : children) {
      int status = 0;
      // WNOHANG returns at once while the child still runs, so the engine's steps go on. A pid set
      // to 0 marks a child already collected.
      if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        pid = 0;
        --running;
      }
    }
    Advance(1);
  }
  ASSERT_EQ(running, 0);
  std::map<std::string, int> found;
  ScheduleFiles files(false);
  ASSERT_TRUE(files.ok());
  for (int64_t slot = 0; slot < files.Count(); ++slot) {
    ScheduleJob j;
    ScheduleJobDetail d;
    ASSERT_TRUE(files.Read(slot, &j, &d));
    const std::string name = kxtest::DescriptionOf(d);
    // Slots that hold no job are passed over.
    if (!(j.flags & SCHEDULE_BUSY_BITS)) continue;
    ++found[name];
    EXPECT_FALSE(j.flags & SCHEDULE_TAKEN) << name;
    EXPECT_TRUE(j.flags & SCHEDULE_FINISHED_BITS) << name << " was neither sent nor cancelled";
    // A job cancelled while it ran is in `sent` but not marked done, so the exact count is asked
    // of done jobs only.
    if (j.flags & SCHEDULE_DONE) {
      EXPECT_EQ(sent.count(name), 1u) << name;
      EXPECT_EQ(d.attempts, 1) << name;
    }
  }
  // Four programs with 25 jobs each give 100 different names.
  EXPECT_EQ(found.size(), size_t(kPutters * kJobsEach)) << "a job was lost";
  // At least 34 sessions are needed; with too few, a job sent twice could go unnoticed.
  EXPECT_GT(sent.size(), size_t(kPutters * kJobsEach / 3)) << "the engine sent too few of the jobs to tell";
  // A name found in two slots would mean that a job was stored twice.
  for (const auto& [name, count] : found) EXPECT_EQ(count, 1) << name;
  for (const std::string& name : sent) EXPECT_EQ(sent.count(name), 1u) << name << " was sent twice";
}

}  // namespace
