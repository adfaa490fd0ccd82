#include "platform/session/sessions.h"

#include "platform/process/run_command.h"

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace platform {
namespace {

constexpr int kLoginctlTimeoutMs = 10000;
constexpr int kLetteredIdBase = 0x40000000;

struct ProcFolder {
    std::mutex lock;
    std::string path = "/proc";
};

ProcFolder& Proc() {
    static ProcFolder folder;
    return folder;
}

std::string ProcPath() {
    std::lock_guard guard(Proc().lock);
    return Proc().path;
}

bool Yes(const std::string& value) { return value == "yes" || value == "true" || value == "1"; }

// A whole decimal number, or -1.
long WholeNumber(const std::string& text) {
    if (text.empty()) return -1;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && value >= 0 ? value : -1;
}

LoginSession SessionFrom(const std::map<std::string, std::string>& p, int place) {
    auto get = [&](const char* key) {
        auto found = p.find(key);
        return found == p.end() ? std::string() : found->second;
    };
    LoginSession s;
    s.id = get("Id");
    const long number = WholeNumber(s.id);
    s.number = number >= 0 && number < kLetteredIdBase ? static_cast<int>(number) : kLetteredIdBase + place;
    s.uid = static_cast<uid_t>(std::strtoul(get("User").c_str(), nullptr, 10));
    s.user = get("Name");
    s.seat = get("Seat");
    s.tty = get("TTY");
    s.display = get("Display");
    s.type = get("Type");
    s.state = get("State");
    s.active = Yes(get("Active"));
    s.remote = Yes(get("Remote"));
    s.leader = static_cast<pid_t>(std::strtol(get("Leader").c_str(), nullptr, 10));
    if (s.active && s.seat == "seat0")
        s.stationName = "Console";
    else if (!s.tty.empty())
        s.stationName = s.tty;
    else
        s.stationName = "Session" + s.id;
    return s;
}

std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

uid_t RealUidOf(const std::string& status) {
    const size_t at = status.find("\nUid:");
    if (at == std::string::npos) return static_cast<uid_t>(-1);
    return static_cast<uid_t>(std::strtoul(status.c_str() + at + 5, nullptr, 10));
}

std::string NameOf(const std::string& status) {
    if (status.compare(0, 5, "Name:") != 0) return {};
    size_t begin = 5;
    while (begin < status.size() && (status[begin] == '\t' || status[begin] == ' ')) ++begin;
    const size_t end = status.find('\n', begin);
    return status.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::string ExecutableOf(const std::string& entry, const std::string& status) {
    char target[PATH_MAX];
    const ssize_t n = readlink((entry + "/exe").c_str(), target, sizeof target - 1);
    if (n <= 0) return NameOf(status);
    std::string path(target, static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        path.resize(path.size() - kDeleted.size());
    return path;
}

std::string SessionInCgroup(const std::string& cgroup) {
    constexpr std::string_view kPrefix = "/session-";
    constexpr std::string_view kSuffix = ".scope";
    const size_t at = cgroup.find(kPrefix);
    if (at == std::string::npos) return {};
    const size_t begin = at + kPrefix.size();
    const size_t end = cgroup.find(kSuffix, begin);
    if (end == std::string::npos) return {};
    return cgroup.substr(begin, end - begin);
}

}  // namespace

std::vector<LoginSession> ListLoginSessions() {
    CommandOutput listing;
    if (RunCommand({"loginctl", "list-sessions", "--no-legend", "--no-pager"}, &listing, kLoginctlTimeoutMs) != 0)
        return {};
    std::vector<std::string> argv = {"loginctl", "show-session", "--no-pager"};
    for (const char* property : {"Id", "Name", "User", "Seat", "TTY", "Display", "Type", "State", "Active",
                                 "Remote", "Leader"}) {
        argv.push_back("-p");
        argv.push_back(property);
    }
    const size_t fixedArguments = argv.size();
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string id;
        // A session id is letters and digits; anything else is not a listing line.
        if (words >> id && id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos)
            argv.push_back(id);
    }
    if (argv.size() == fixedArguments) return {};

    CommandOutput shown;
    if (RunCommand(argv, &shown, kLoginctlTimeoutMs) != 0) return {};
    std::vector<LoginSession> sessions;
    std::map<std::string, std::string> properties;
    auto flush = [&] {
        if (!properties.empty()) sessions.push_back(SessionFrom(properties, static_cast<int>(sessions.size())));
        properties.clear();
    };
    std::istringstream blocks(shown.out);
    for (std::string line; std::getline(blocks, line);) {
        if (line.empty()) {
            flush();
            continue;
        }
        const size_t equals = line.find('=');
        if (equals != std::string::npos) properties[line.substr(0, equals)] = line.substr(equals + 1);
    }
    flush();
    return sessions;
}

const LoginSession* FindConsoleSession(const std::vector<LoginSession>& sessions) {
    for (const LoginSession& s : sessions)
        if (s.stationName == "Console") return &s;
    return nullptr;
}

std::string SessionOfProcess(pid_t pid) {
    return SessionInCgroup(ReadSmallFile(ProcPath() + "/" + std::to_string(pid) + "/cgroup"));
}

std::string OwnSessionStation() {
    const std::string own = SessionOfProcess(getpid());
    if (own.empty()) return {};
    for (const LoginSession& session : ListLoginSessions())
        if (session.id == own) return session.stationName;
    return {};
}

std::vector<ProcessEntry> ListProcesses() {
    const std::string proc = ProcPath();
    std::vector<ProcessEntry> processes;
    DIR* folder = opendir(proc.c_str());
    if (!folder) return processes;
    while (struct dirent* entry = readdir(folder)) {
        const long pid = WholeNumber(entry->d_name);
        if (pid <= 0) continue;
        const std::string path = proc + "/" + entry->d_name;
        const std::string status = ReadSmallFile(path + "/status");
        if (status.empty()) continue;  // ended meanwhile
        ProcessEntry p;
        p.pid = static_cast<pid_t>(pid);
        p.uid = RealUidOf(status);
        p.executable = ExecutableOf(path, status);
        p.session = SessionInCgroup(ReadSmallFile(path + "/cgroup"));
        processes.push_back(std::move(p));
    }
    closedir(folder);
    return processes;
}

void SetProcFolder(std::string folder) {
    std::lock_guard guard(Proc().lock);
    Proc().path = folder.empty() ? "/proc" : std::move(folder);
}

}  // namespace platform
