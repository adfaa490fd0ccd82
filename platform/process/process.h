// Other programs of the suite as child processes: started from an argument vector (never through
// a shell), polled, waited for with a time-out and ended; and the search for a running program of
// this user.
#pragma once

#include "platform/clock/clock.h"

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Process {
public:
    Process() = default;
    ~Process();  // a child still running goes on alone (see Detach)
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts argv[0] (a path; a name without "/" is looked up in PATH) with argv as its arguments.
    // The child gets this process's environment, current folder and standard input, output and
    // error, and no other descriptor. Returns 0, or the errno (ENOENT for a missing program,
    // EACCES for one that may not run).
    int Start(const std::vector<std::string>& argv);

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // True while the child runs; false once it has ended (or none was started).
    bool Running();
    // Waits at most `timeoutMs` (kWaitForever) for the child's end. True when it has ended,
    // with its exit code in `exitCode` (128 + the signal when a signal ended it).
    bool Wait(int timeoutMs, int* exitCode = nullptr);
    // Ends the child: SIGTERM, then SIGKILL when it has not ended within `graceMs`. It has ended
    // when this returns.
    void End(int graceMs = 3000);
    // Forgets the child, which runs on; its end is collected in the background, so it never
    // lingers as a zombie.
    void Detach();

private:
    bool Collect(int options);
    void Close();

    pid_t pid_ = -1;
    int pidFd_ = -1;
    bool ended_ = false;
    int exitCode_ = 0;
};

// Starts a program that runs on alone (Start, then Detach). 0 or the errno; `pid` gets its id.
int StartDetached(const std::vector<std::string>& argv, pid_t* pid = nullptr);

// The id of a running process of this user whose executable file name equals the file name of
// `program` (compared without regard to case, as the system's process search does), skipping
// this process when `skipSelf`; 0 when there is none.
pid_t FindRunningProgram(std::string_view program, bool skipSelf);

// The Windows error code the system's messages are keyed on, for an errno of Start: 2 file not
// found, 3 path not found, 5 access denied, 8 not enough memory, 193 not a program, 206 name too
// long, 112 disk full, 19 write-protected, 31 any other failure; 0 for 0.
int WindowsErrorCode(int errnoValue);

}  // namespace platform
