// Processes and sessions: the serial ports the machine has, file titles, running programs and
// the login sessions they run in, starting programs for the console user and starting a program
// to wait for it.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "kxcore32/system/movra_paths.h"
#include "kxcore32/system/processes.h"
#include "platform/clock/clock.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"
#include "platform/serial/com_port_list.h"
#include "platform/serial/com_ports.h"
#include "platform/session/console_notice.h"
#include "platform/session/run_as_user.h"
#include "platform/session/sessions.h"

namespace kxcore32 {
namespace {

constexpr int kHighestListedPort = 32;
constexpr int kWaitPollMs = 55;
constexpr int32_t kCancelRequested = 2;
constexpr int kEndGraceMs = 500;
constexpr size_t kSessionTextChars = 263;

// The system's programs are named with ".exe" in its texts; ours are the same names without it.
std::string ProgramKey(std::string_view path) {
    std::string title = FileTitleOf(path);
    for (char& c : title)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (title.size() > 4 && title.compare(title.size() - 4, 4, ".EXE") == 0) title.resize(title.size() - 4);
    return title;
}

// The desktop shell the system looks for to know who sits at a session: here the session's
// leader, the first process of the login.
bool IsDesktopShell(const std::string& key) { return key == "EXPLORER"; }

pid_t FindInSession(const platform::LoginSession& session, const std::string& key) {
    if (IsDesktopShell(key)) return session.leader > 0 ? session.leader : 0;
    for (const platform::ProcessEntry& p : platform::ListProcesses())
        if (p.session == session.id && ProgramKey(p.executable) == key) return p.pid;
    return 0;
}

void CopyText(char* out, const std::string& text) {
    if (!out) return;
    const size_t n = std::min(text.size(), kSessionTextChars);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// Port numbers with the devices the settings give them: this process's own map and the lines'
// modem sections of movrafax.ini (COMPort with COMDevice).
std::map<int, std::string> ConfiguredPorts() {
    std::map<int, std::string> ports;
    const auto settings = platform::IniFile(MakeDataFilePath("", "movrafax.ini")).Snapshot();
    for (const std::string& section : settings->Sections()) {
        if (!platform::Cp1251EqualNoCase(section.substr(0, 5), "Modem")) continue;
        const int number = settings->ReadInt(section, "COMPort", 0);
        const std::string device = settings->ReadString(section, "COMDevice", "");
        if (number > 0 && device.size() > 1 && device[0] == '/') ports.emplace(number, device);
    }
    for (const platform::ComPortEntry& entry : platform::ComPortDevices()) ports[entry.number] = entry.device;
    return ports;
}

template <typename Char>
size_t TitleStart(const Char* path) {
    size_t start = 0;
    if (!path[0]) return 0;
    for (size_t i = 1; path[i]; ++i)
        if (path[i] == '/' || path[i] == '\\') start = i + 1;
    return start;
}

}  // namespace

std::string FileTitleOf(std::string_view path) {
    size_t start = 0;
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/' || path[i] == '\\') start = i + 1;
    return std::string(path.substr(start));
}

int32_t WaitForProgram(platform::Process& program, uint32_t limitMs, uint32_t* exitCode, const int32_t* cancel) {
    const uint32_t start = platform::TickCount();
    for (;;) {
        const bool ended = program.Wait(kWaitPollMs, nullptr);
        // The limit is looked at first, so a limit of 0 ends after the first wait whatever happened.
        if (platform::TickCount() - start >= limitMs) {
            program.End(kEndGraceMs);
            return -1;
        }
        if (cancel && std::atomic_ref<int32_t>(*const_cast<int32_t*>(cancel)).load(std::memory_order_relaxed) == kCancelRequested) {
            program.End(kEndGraceMs);
            return -9999;
        }
        if (ended) {
            int code = 0;
            program.Wait(0, &code);
            if (exitCode) *exitCode = static_cast<uint32_t>(code);
            return 0;
        }
    }
}

int32_t RunAndWait(const std::string& commandLine, uint32_t limitMs, uint32_t* exitCode, const int32_t* cancel) {
    const std::vector<std::string> argv = platform::SplitCommandLine(commandLine);
    if (argv.empty()) return platform::WindowsErrorCode(ENOENT);
    platform::Process program;
    if (int error = program.Start(argv)) return platform::WindowsErrorCode(error);
    return WaitForProgram(program, limitMs, exitCode, cancel);
}

}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT uint32_t TestComs(void) {
    return Guarded<uint32_t>(0u, 0u, []() -> uint32_t {
        uint32_t mask = 0;
        for (int number : platform::ListComPorts(kHighestListedPort, ConfiguredPorts())) mask |= 1u << (number - 1);
        return mask;
    });
}

KX_EXPORT int32_t MyGetFileTitle(const char* path, char* out) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        if (!path || !out) return 0;
        std::memmove(out, path + TitleStart(path), std::strlen(path + TitleStart(path)) + 1);
        return 1;
    });
}

KX_EXPORT int32_t MyGetFileTitleW(const char16_t* path, char16_t* out) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        if (!path || !out) return 0;
        const char16_t* title = path + TitleStart(path);
        size_t n = 0;
        while (title[n]) ++n;
        std::memmove(out, title, (n + 1) * sizeof(char16_t));
        return 1;
    });
}

KX_EXPORT int32_t TestProcessExec(int32_t skipSelf, const char* path) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        if (!path || !*path) return 0;
        const std::string key = ProgramKey(path);
        const pid_t self = getpid();
        // A user sees the programs of their own; the service, every user's.
        const bool everyUser = geteuid() == 0;
        for (const platform::ProcessEntry& p : platform::ListProcesses()) {
            if ((skipSelf && p.pid == self) || (!everyUser && p.uid != getuid() && p.uid != geteuid())) continue;
            if (ProgramKey(p.executable) == key) return p.pid;
        }
        return 0;
    });
}

KX_EXPORT int32_t FindWTSId(const char* program, int32_t type, const char* name, char* output) {
    return Guarded<int32_t>(-1, -1, [&]() -> int32_t {
        const std::vector<platform::LoginSession> sessions = platform::ListLoginSessions();
        const std::string key = ProgramKey(program ? program : "");
        const std::string wanted = name ? name : "";
        int32_t result = (type == 0 || type == 2) ? 0 : -1;
        for (const platform::LoginSession& s : sessions) {
            if (type == 0 && platform::Cp1251EqualNoCase(s.stationName, wanted)) {
                result = FindInSession(s, key);
                break;
            }
            if (type == 1 && s.stationName == wanted) {
                CopyText(output, s.user);
                result = s.number;
                break;
            }
            if ((type == 2 || type == 3) && platform::Cp1251EqualNoCase(s.user, wanted)) {
                CopyText(output, s.stationName);
                result = type == 3 ? s.number : FindInSession(s, key);
                break;
            }
        }
        if (!sessions.empty()) return result;
        // Without a session list: the whole system for type 0, nothing for the others.
        if (type == 0) return TestProcessExec(0, program);
        return type == 2 ? 0 : -1;
    });
}

KX_EXPORT int32_t GetConsoleProcessId(const char* program) { return FindWTSId(program, 0, "console", nullptr); }

KX_EXPORT int32_t GetUserProcessId(const char* program, const char* user) {
    return FindWTSId(program, 2, user, nullptr);
}

KX_EXPORT int32_t SendMessage2Concole(const char* title, const char* message, uint32_t style, uint32_t timeoutSeconds,
                                      int32_t* answer, int32_t wait) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        int32_t chosen = 0;
        const bool shown = platform::ShowConsoleNotice(title ? title : "", message ? message : "", style,
                                                       timeoutSeconds, wait != 0, &chosen);
        if (answer) *answer = chosen;
        return shown ? 1 : 0;
    });
}

KX_EXPORT int32_t ExecAsCurrentUser(const char* commandLine, int32_t /*show*/) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        if (!commandLine) return 0;
        const std::vector<platform::LoginSession> sessions = platform::ListLoginSessions();
        const platform::LoginSession* console = platform::FindConsoleSession(sessions);
        if (!console) return 0;
        const std::vector<std::string> argv = platform::SplitCommandLine(commandLine);
        if (argv.empty()) return 0;
        pid_t pid = 0;
        return platform::StartForSessionUser(*console, argv, &pid) == 0 ? pid : 0;
    });
}

KX_EXPORT int32_t CreateProcessAndWaitStoppedIt(const char* commandLine, int32_t /*show*/, uint32_t limitMs,
                                                uint32_t* exitCode, const int32_t* cancel) {
    return Guarded<int32_t>(8, 31, [&]() -> int32_t {
        return RunAndWait(commandLine ? commandLine : "", limitMs, exitCode, cancel);
    });
}

KX_EXPORT int32_t CreateProcessAndWaitStoppedItW(const char16_t* commandLine, int32_t /*show*/, uint32_t limitMs,
                                                 uint32_t* exitCode, const int32_t* cancel) {
    return Guarded<int32_t>(8, 31, [&]() -> int32_t {
        return RunAndWait(commandLine ? platform::Utf16ToUtf8(commandLine) : std::string(), limitMs, exitCode, cancel);
    });
}
