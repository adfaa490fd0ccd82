// The schedule step on real schedule files and the test clock: a job is given to its line at its
// time, retried after a busy result, written back with its counters, never started twice, and a
// job another program cancelled while it ran stays cancelled. The line's session is played by the
// test: the send command is recorded and the session end is the test's.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <map>
#include <set>
#include <vector>

#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/line_window.h"
#include "kxdrv32/core/schedule/schedule_engine.h"
#include "kxdrv32/core/schedule/schedule_rules.h"
#include "kxdrv32/core/schedule/tests/schedule_test_support.h"

namespace {

using kxtest::ScheduleFiles;

struct Started {
  int line;
  int code;
  EngineJobBlock job;
  int64_t slot;
};
std::vector<Started> gStarted;

int RecordStart(LineContext* ctx, int code) {
  gStarted.push_back({ctx->lineNumber, code, ctx->job, ctx->scheduleJob.slot.load()});
  ctx->threadMode = 1;  // the send runs
  return 0;
}

class ScheduleEngine : public kxtest::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    kxtest::RemoveScheduleFiles();
    ResetSchedule();
    InstallScheduleCalls();
    gStartLineThread = &RecordStart;
    gStarted.clear();
    clock_.SetLocalTime(2024, 3, 15, 10, 0, 0);
  }
  void TearDown() override {
    ResetSchedule();
    gLineJobs = LineJobCalls{};
    SessionTest::TearDown();
  }
  LineContext* Line(int n, int pause = 0) {
    LineContext* ctx = gEngine.contexts[n];
    EXPECT_EQ(AllocLogRing(ctx), 0);
    ctx->scheduleOn = 1;
    std::lock_guard lock(ctx->settingsLock);
    ctx->settings.pause = pause;
    return ctx;
  }
  int Tick() {
    gEngine.stepCounter = 6;
    return ScheduleTick();
  }
  void Advance(int seconds) { clock_.Advance(static_cast<uint32_t>(seconds) * 1000u); }
  ScheduleTime Now() const { return kxtest::TimeOf(clock_.localTime()); }
  uint32_t FullNow() const { return sched::FullTimeOf(Now()); }

  // Puts a job queued `ago` seconds before now into `slot`.
  void Put(int64_t slot, const std::string& numbers, int ago = 60, uint16_t secondsBetween = 60) {
    ScheduleJob job;
    ScheduleJobDetail detail;
    kxtest::MakeFaxJob(&job, &detail, "/tmp/doc.tif", numbers, "job " + std::to_string(slot));
    detail.secondsBetweenAttempts = secondsBetween;
    job.queueTime = sched::Advanced(Now(), -ago);
    ScheduleFiles files;
    ASSERT_TRUE(files.ok());
    ASSERT_TRUE(files.Write(slot, job, &detail));
  }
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
    ctx->modemErrorCount = 0;
    FinishScheduledJob(ctx);
    ctx->threadMode = 0;
  }
};

TEST_F(ScheduleEngine, SendsAtItsTimeRetriesABusyRemoteAndEndsTheJob) {
  LineContext* ctx = OneLine();
  Line(1);
  Put(0, "5551111; 5552222", -600);  // due in ten minutes
  EXPECT_EQ(Tick(), 2);
  EXPECT_TRUE(gStarted.empty());
  EXPECT_EQ(ScheduleNextCheckTime(), FullNow() + 180);

  Advance(601);
  gSchedule.resetCheckTime();
  ASSERT_EQ(Tick(), 1);
  ASSERT_EQ(gStarted.size(), 1u);
  EXPECT_EQ(gStarted[0].code, kCmdSend);
  EXPECT_EQ(gStarted[0].job.kind & kKindScheduled, kKindScheduled);
  EXPECT_EQ(gStarted[0].job.file, "/tmp/doc.tif");
  EXPECT_EQ(gStarted[0].job.firstPage, 1);
  EXPECT_EQ(gStarted[0].slot, 0);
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

  EndSession(ctx, 16, "5551111");
  auto [busy, busyDetail] = Record(0);
  EXPECT_FALSE(busy.flags & (SCHEDULE_TAKEN | SCHEDULE_FINISHED_BITS));
  EXPECT_EQ(busyDetail.attempts, 1);
  EXPECT_EQ(busyDetail.lastResult, 16);
  EXPECT_EQ(busyDetail.failures[1], 1);
  EXPECT_EQ(sched::FullTimeOf(busy.startTime), FullNow() + 60);

  Advance(30);
  EXPECT_EQ(Tick(), 2);  // not due before its interval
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
  Advance(600);
  gSchedule.resetCheckTime();
  EXPECT_EQ(Tick(), 2);
  EXPECT_EQ(gStarted.size(), 2u);
}

TEST_F(ScheduleEngine, AJobCancelledWhileItRunsStaysCancelled) {
  struct Case {
    const char* name;
    uint32_t cancel;  // flags another program leaves; 0 removes the job
  } cases[] = {{"given up by the user", SCHEDULE_TIMED | SCHEDULE_FAILED}, {"removed", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
      if (!c.cancel) cancelled = ScheduleJob{};
      ASSERT_TRUE(other.Write(0, cancelled));
    }
    EndSession(ctx, 16, "5551111");
    const ScheduleJob after = Record(0).first;
    EXPECT_EQ(after.flags, c.cancel & ~uint32_t{SCHEDULE_TAKEN});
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
      day[0][1] = 24 * 60;
    }
    int32_t strategy = -1;
    ASSERT_EQ(OpenShedFiles(nullptr, nullptr, &strategy), 1);
    ASSERT_EQ(pwrite(strategy, tables.data(), tables.size() * sizeof tables[0], 0), ssize_t(tables.size() * sizeof tables[0]));
    CloseShedFiles(-1, -1, strategy);
  }
  Put(0, "5551111");
  {
    auto [job, detail] = Record(0);
    ScheduleFiles files;
    job.timeTable = 1;
    ASSERT_TRUE(files.Write(0, job));
  }
  clock_.SetLocalTime(2024, 3, 15, 19, 58, 0);
  gSchedule.resetCheckTime();
  EXPECT_EQ(Tick(), 2);
  EXPECT_EQ(ScheduleNextCheckTime(), FullNow() + 120);  // 20:00 is before now + 180 s
  Advance(60);
  EXPECT_EQ(Tick(), 0) << "no scan before the check time while the files stay as they are";
  Advance(61);
  EXPECT_EQ(Tick(), 1);
}

}  // namespace
