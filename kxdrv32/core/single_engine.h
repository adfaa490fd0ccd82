// The engine's line records and the check that lets one engine run: a second engine hands its
// command line to the running one through the line record and ends.
#pragma once

#include <string_view>

struct LineContext;

// Maps the line's record into the context. 0; -1 when it does not exist and create is 0; -11 when
// it cannot be made. The main context of a multi-line engine, and every line in the private test
// mode, gets a private block instead of shared memory.
int OpenLineRecord(LineContext* ctx, int create);
// OpenLineRecord for every served line; the first error, or 0.
int OpenAllLineRecords(int create);
// Unmaps every line record and clears the contexts' references.
void CloseAllLineRecords();

// 0 when this process is to run as the engine (its records exist); 1 when another engine took the
// command line, or did not show its line window in time (this process then ends).
int CheckSingleEngine(int checkFlag, std::string_view commandLine);

// The line window of another engine for the line (any line window when 0 or in a one-line
// engine): its id, or 0.
uint32_t FindLineWindow(int line);
