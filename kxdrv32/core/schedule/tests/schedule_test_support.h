// Test support for the schedule: the schedule files of the test process's data folder, written
// and read under the schedule's lock as another program would, and records made in the test.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/schedule_job.h"
#include "kxdrv32/core/session/tests/session_test_support.h"

namespace kxtest {

// The files as kxcore32 finds them, opened and locked for one look or change.
class ScheduleFiles {
 public:
  explicit ScheduleFiles(bool writing = true) {
    ok_ = OpenShedFiles(&jobs_, &details_, nullptr) == 1 && LockShedFiles(jobs_, writing ? 1 : 0) == 1;
  }
  ~ScheduleFiles() {
    if (jobs_ >= 0) UnlockShedFiles(jobs_);
    CloseShedFiles(jobs_, details_, -1);
  }
  bool ok() const { return ok_; }
  int64_t Count() const { return lseek(jobs_, 0, SEEK_END) / int64_t(sizeof(ScheduleJob)); }
  bool Read(int64_t slot, ScheduleJob* job, ScheduleJobDetail* detail = nullptr) const {
    bool ok = pread(jobs_, job, sizeof *job, slot * int64_t(sizeof *job)) == ssize_t(sizeof *job);
    if (detail) ok = ok && pread(details_, detail, sizeof *detail, slot * int64_t(sizeof *detail)) == ssize_t(sizeof *detail);
    return ok;
  }
  bool Write(int64_t slot, const ScheduleJob& job, const ScheduleJobDetail* detail = nullptr) const {
    bool ok = true;
    if (detail) ok = pwrite(details_, detail, sizeof *detail, slot * int64_t(sizeof *detail)) == ssize_t(sizeof *detail);
    return ok && pwrite(jobs_, &job, sizeof job, slot * int64_t(sizeof job)) == ssize_t(sizeof job);
  }

 private:
  int32_t jobs_ = -1, details_ = -1;
  bool ok_ = false;
};

inline void RemoveScheduleFiles() {
  std::error_code ec;
  for (const char* name : {SCHEDULE_JOB_FILE, SCHEDULE_DETAIL_FILE, SCHEDULE_STRATEGY_FILE})
    std::filesystem::remove(KxlibDataFolder() + "service/" + name, ec);
}

inline ScheduleTime TimeOf(const platform::LocalTime& t) {
  return ScheduleTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// A fax job of every line, sent once, five attempts a minute apart.
inline void MakeFaxJob(ScheduleJob* job, ScheduleJobDetail* detail, const std::string& document,
                       const std::string& numbers, const std::string& description) {
  *job = ScheduleJob{};
  *detail = ScheduleJobDetail{};
  job->flags = SCHEDULE_TIMED;
  job->lineMask = -1;
  std::snprintf(detail->document, sizeof detail->document, "%s", document.c_str());
  std::snprintf(detail->dialNumber, sizeof detail->dialNumber, "%s", numbers.c_str());
  std::snprintf(detail->description, sizeof detail->description, "%s", description.c_str());
  detail->firstPage = 1;
  detail->mostAttempts = 5;
  detail->secondsBetweenAttempts = 60;
  detail->repetitions = 1;
  for (uint16_t& limit : detail->failureLimits) limit = 5;
}

inline std::string DescriptionOf(const ScheduleJobDetail& d) {
  return std::string(d.description, strnlen(d.description, sizeof d.description));
}

}  // namespace kxtest
