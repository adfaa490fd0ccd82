// The engine process: its entry, the choice between the desktop and the service, the start-up
// order, the message loop with its engine step every second 55 ms tick and the per-line step, the
// memory watch, the orderly stop and the restart of the engine by itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct LineContext;

// The process entry: the command line in command text syntax. Returns the exit code.
int WinMain(std::string_view commandLine);

// Start-up, run loop and stop: the quit message's code, 1 when another engine took the command
// line, 0 on a start-up failure.
int RunEngine(int checkFlag, std::string_view commandLine);

// Loads the libraries, the telephony lines, the tray window and one line window per line. 1 or 0.
int InitEngine(int showCommand);

// One engine step; ticks = 55 ms ticks since the last one (2 or more).
void EngineTick(uint32_t ticks);
// The per-line part of the engine step.
void LineTick(LineContext* ctx, uint32_t ticks);

// Once the caller's number is known: when the line shows callers ([Voice<n>] ShowAonPanel, with
// caller ID or AON in use), finds the caller's subscriber in the phone books and asks the engine
// tick for the Caller ID window.
void RequestCallerIdWindow(LineContext* ctx);
// Runs the engine step when two or more ticks have passed since the last one; a tick count that
// went back (it wrapped) starts the count afresh.
void EngineLoopStep();

// Logs the process's memory use and arms the self-restart when it is above the limit.
void CheckMemoryLimit(LineContext* ctx);
// System file time (100 ns units since 1601) of now.
uint64_t FileTimeNow();
// The line thread's request after too many modem failures. The engine does not restart the
// system: it logs the request.
void RequestWindowsRestart(LineContext* ctx);
// Starts the engine controller in the user's session when it shows the engine's notices.
void StartControllerForService();

// Starts one of the suite's programs from the program folder, shown; 0 or the errno (logged).
int StartEngineProgram(std::string_view program, std::string_view argument = {});

// The engine's command line from the process's arguments: joined with blanks, as they stand (a
// file name with blanks comes quoted in the command text syntax).
std::string CommandLineFromArguments(int argc, char** argv);

// Called when the engine knows it runs on the desktop and a display exists: the program's
// desktop part makes its view ready (it fills gDesktop) and returns true. Unset in a program
// without a desktop part.
extern bool (*gStartDesktopView)();

// Connects the engine's own layers (line records, line windows, window calls of the settings
// writers); RunEngine does it, tests that drive the parts call it.
void InstallShellCalls();
// The modem layer's part of the line thread's jobs: initialising, waiting (on a COM port and on a
// telephony line) and hanging up.
void InstallModemJobCalls();

// Reports a start-up failure: in the log, on standard error and, on a desktop, in a message box.
void ShowEngineError(std::string_view text, std::string_view title);
