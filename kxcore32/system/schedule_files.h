// The schedule files as the library's calls and its tests reach them.
#pragma once

#include <stdint.h>

#include <string>

#include "kxcore32/system/schedule_job.h"

namespace kxcore32 {

// Results of the schedule calls. Failing to open a file gives a negative code, so a caller that
// tests for a negative result sees every failure.
enum : int32_t {
    kScheduleJobFileError = -42,
    kScheduleDetailFileError = -46,
    kScheduleStrategyFileError = -50,
    kScheduleNoMemory = -11,
    kScheduleCountsDiffer = -54,
};

// Waits at most this long for another process's hold on the schedule to end; longer counts as
// the files not being available.
inline constexpr int kScheduleLockWaitMs = 10000;

std::string ScheduleFilePath(const char* name);

// 0 for a fax document (.tif, .kxf, .qfx, .kxc, .pdf), 1 a voice file (.wav, .mix, .kxa), 2 a
// text file (.txt), -1 anything else.
int GetScheduleFileKind(const char* path);

// Stamps the job (queue time now, the detail's counted failures cleared, the voice-or-text flag)
// and writes it at `slot`: the detail first, so a slot never shows a job without its detail.
bool PutInSheduleAt(int jobFd, int detailFd, ScheduleJob job, ScheduleJobDetail detail, int64_t slot);

}  // namespace kxcore32
