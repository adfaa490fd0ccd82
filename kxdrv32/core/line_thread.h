// The line thread: one per line at a time, started by the line window for one job.
#pragma once

struct LineContext;

// Starts the line thread for the window command `startCode` (52 send, 56 wait for calls, 57
// receive now ...) unless one runs. Called on the main thread, which hands the thread its job:
// the context's job block as it stands at this call. Returns 0.
int StartLineThread(LineContext* ctx, int startCode);
