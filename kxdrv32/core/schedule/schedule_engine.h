// The engine's send schedule: every sixth engine step it looks at the schedule files that
// kxcore32 keeps, chooses the job that is due and allowed by its time table, and gives it to a
// free line as a send command; when that line's session ends, the attempt is counted and the job
// written back. Every read and write of the files holds the schedule's lock.
#pragma once

#include <cstdint>

#include "kxcore32/system/schedule_job.h"

struct LineContext;

// The schedule step (ScheduleCalls::tick): 1 a job was started, 2 none, 0 the step did not run.
int ScheduleTick();
// Loads movstrat.kxs when it changed (or its load is old).
void LoadTimeTables();
// The first line of `lineMask` that may take a scheduled job now (0 none), with the masks of the
// free lines and of the free voice-capable lines.
int FindFreeScheduleLine(uint32_t lineMask, bool voiceJob, uint32_t* freeLines, uint32_t* freeVoiceLines);
// Gives the job in `slot` to the line and starts its send.
void StartScheduledJob(LineContext* ctx, int64_t slot, const ScheduleJob& job, const ScheduleJobDetail& detail);
// The line's scheduled session ended: counts the attempt and writes the job back.
void FinishScheduledJob(LineContext* ctx);
// Tells the schedule program outside the engine that a line started (or ended) a job.
void NotifyScheduleWindow(int line, bool started, int64_t slot);
// Rewrites the log book record of a forwarded message: `bits` into its second flag word, or the
// forwarding error note into its comment when `bits` is 0.
void MarkForwardedRecord(LineContext* ctx, int32_t serial, uint32_t bits);

// Fills the engine's schedule rows (ScheduleCalls, the line thread's finish call, the time-table
// test of the rings texts).
void InstallScheduleCalls();
// Closes the files and forgets the schedule's state (the engine's end, tests).
void ResetSchedule();

// The next check time (full time), for the status window and tests.
uint32_t ScheduleNextCheckTime();
