// The scan of a large schedule: every record weighed against the best job, as the schedule step
// does after each change of the files.
#include <benchmark/benchmark.h>

#include <vector>

#include "kxdrv32/core/schedule/schedule_rules.h"

namespace {

void ScanOfJobs(benchmark::State& state) {
  const ScheduleTime now{2024, 3, 15, 10, 30, 0};
  sched::ScheduleNow at;
  at.now = sched::FullTimeOf(now);
  at.dayOfWeek = 4;
  at.minute = 630;
  sched::TimeTables tables;
  tables.records.resize(sched::TimeTableCapacity(0));
  tables.records[1].ranges[4][0][0] = 8 * 60;
  tables.records[1].ranges[4][0][1] = 12 * 60;
  std::vector<ScheduleJob> jobs(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < jobs.size(); ++i) {
    ScheduleJob& j = jobs[i];
    j.flags = i % 3 == 0 ? SCHEDULE_DONE : SCHEDULE_TIMED;
    j.lineMask = -1;
    j.priority = static_cast<int8_t>(i % 7);
    j.timeTable = static_cast<int16_t>(i % 2);
    j.queueTime = sched::Advanced(now, -static_cast<int64_t>(i % 5000));
  }
  sched::ScanLines lines;
  lines.freeLines = 1;
  for (auto _ : state) {
    sched::ScanState scan;
    for (size_t i = 0; i < jobs.size(); ++i) sched::ScanRecord(jobs[i], static_cast<int64_t>(i), at, tables, lines, scan);
    benchmark::DoNotOptimize(scan.bestSlot);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ScanOfJobs)->Arg(1000)->Arg(20000);

}  // namespace
