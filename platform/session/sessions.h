// Login sessions and the processes in them: the stand-in for the terminal-services session list
// and the system's process snapshot. Sessions come from systemd-logind (through loginctl, so no
// bus library is needed); a process's session from its control group in /proc.
//
// The session a user sits at on the machine's own screen and keyboard (seat0, active) is the
// one the system calls "Console"; every other session is named by its terminal or its id.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct LoginSession {
    std::string id;        // logind's session id ("3", "c2")
    int number = 0;        // the id as a number; ids with letters get 0x40000000 + their place
    uid_t uid = 0;
    std::string user;
    std::string seat;      // "seat0", or empty for remote and background sessions
    std::string tty;
    std::string display;   // the X display of a graphical session (":0"), when it has one
    std::string type;      // "x11", "wayland", "tty", ...
    std::string state;     // "active", "online", "closing"
    bool active = false;
    bool remote = false;
    pid_t leader = 0;      // the session's first process (its login shell or desktop)
    std::string stationName;  // "Console" for the console session (see above)
};

// The sessions logind knows, in its order; empty when logind cannot be asked.
std::vector<LoginSession> ListLoginSessions();

// The console session, or null.
const LoginSession* FindConsoleSession(const std::vector<LoginSession>& sessions);

struct ProcessEntry {
    pid_t pid = 0;
    uid_t uid = 0;
    std::string executable;  // the program's path (or its name, when the path cannot be read)
    std::string session;     // logind's id of the session the process belongs to; empty for none
};

// Every process of the system that /proc shows this process.
std::vector<ProcessEntry> ListProcesses();

// The logind session of a process from its control group ("session-3.scope"); empty for none.
std::string SessionOfProcess(pid_t pid);

// The station name of the session this process belongs to ("Console" at the machine's own seat);
// empty when it is in no session logind knows.
std::string OwnSessionStation();

// Tests read sessions and processes from a folder of their own in place of /proc.
void SetProcFolder(std::string folder);

}  // namespace platform
