// What a line keeps of the scheduled job it runs: the slot and working copies of the job's
// records, written by the schedule step before the line's send starts and read by the line
// thread, which writes the attempt back when its session ends.
#pragma once

#include <atomic>
#include <cstdint>

#include "kxcore32/system/schedule_job.h"

struct ScheduleLineState {
  std::atomic<int64_t> slot{-1};  // -1: no scheduled job
  ScheduleJob job{};
  ScheduleJobDetail detail{};
  std::atomic<uint32_t> lastEnd{0};  // full time the line's last scheduled job ended
  bool rotatePages = false;          // the last attempt ended with result 20 and RTNRotatePage is on
  int idleLooks = 0;  // schedule steps that found the line idle with its job neither running nor queued
};
