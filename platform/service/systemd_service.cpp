/*
 * Turns a service definition into unit text and drives systemd through systemctl. A write runs
 * through checks, quoting, an atomic replacement and then a reload, as systemd goes by its loaded
 * copy of a unit until told to read again. The start type lives in two places: systemd knows
 * whether the unit is enabled, and a line in the unit file tells disabled from on demand. Setting
 * and querying it must therefore agree on both.
 */
#include "platform/service/systemd_service.h"

#include "platform/process/run_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

constexpr const char* kUnitFolder = "/etc/systemd/system";
constexpr const char* kRefuseManualStart = "RefuseManualStart=";
// A stop waits for the engine's own end (its stop takes up to 30 s) and a little more.
constexpr int kSystemctlTimeoutMs = 90000;

// A line break inside a value would end its line in the unit file and start another directive, so
// WriteServiceUnit refuses such text before building the unit. The cast matters where char is
// signed: the bytes of UTF-8 letters would otherwise be negative and pass for values below 0x20.
bool HasControlCharacters(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// systemd reads "%" as a specifier and "$" as a variable in command lines.
std::string EscapeSpecifiers(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Doubling makes the sign literal: "100%" is written as "100%%".
        if (c == '%') out += '%';
        out += c;
    }
    return out;
}

// The quotes keep an argument with spaces, or an empty one, a single word. Percent signs are
// doubled first, then quotes and backslashes get a backslash and "$" is doubled: a"b$c comes out
// as "a\"b$$c".
std::string QuoteForExecStart(std::string_view argument) {
    std::string out = "\"";
    for (char c : EscapeSpecifiers(argument)) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out + "\"";
}

// The text goes to a file beside the target, so that the rename stays within one file system and a
// reader finds either the whole old unit or the whole new one. Returns 0 or an errno; a failed
// write, sync or rename removes the temporary file and leaves the target as it was.
int WriteFileAtomically(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return errno;
    // The umask can narrow the mode given to open, and a file left from an earlier run keeps its
    // own mode; this sets 0644 in both cases.
    fchmod(fd, 0644);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the text, hence the loop. One that takes nothing ends it
        // with EIO, as it sets no errno and would otherwise repeat for ever.
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            close(fd);
            unlink(temporary.c_str());
            return error;
        }
        done += static_cast<size_t>(n);
    }
    // The content must reach the disk before the rename, or a crash could leave the unit's name on
    // an empty or partial file.
    if (fsync(fd) != 0 || close(fd) != 0) {
        // Saved first, because unlink may overwrite errno.
        const int error = errno;
        unlink(temporary.c_str());
        return error;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return error;
    }
    return 0;
}

int ReloadSystemd() { return RunCommand({"systemctl", "daemon-reload"}, nullptr, kSystemctlTimeoutMs) == 0 ? 0 : EIO; }

// The unit's text with the start type's line in place.
std::string WithStartType(const std::string& text, int startType) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        // Any earlier refusal line is dropped before a new one is placed, so repeated calls never
        // pile them up and every type but disabled ends without one. The new line goes directly
        // under "[Unit]", the section where systemd looks for it.
        if (line.rfind(kRefuseManualStart, 0) == 0) continue;
        out += line + "\n";
        if (line == "[Unit]" && startType == kServiceDisabled) out += std::string(kRefuseManualStart) + "yes\n";
    }
    return out;
}

}  // namespace

std::string SystemdUnitFolder() {
    if (const char* folder = std::getenv("KX_SYSTEMD_UNIT_DIR"); folder && *folder) return folder;
    return kUnitFolder;
}

std::string UnitFilePath(std::string_view name) { return SystemdUnitFolder() + "/" + std::string(name) + ".service"; }

std::string ServiceUnitText(const ServiceDefinition& service) {
    std::string command;
    for (const std::string& argument : service.command) {
        if (!command.empty()) command += ' ';
        command += QuoteForExecStart(argument);
    }
    std::string text = "# The engine of the fax suite as a service; written by the suite's service set-up.\n"
                       "[Unit]\n"
                       "Description=" + EscapeSpecifiers(service.description) + "\n"
                       "After=network.target\n"
                       "\n"
                       "[Service]\n"
                       // The engine says when its lines are served, and when it has begun to stop.
                       "Type=notify\n"
                       "NotifyAccess=main\n"
                       "ExecStart=" + command + "\n" +
                       // A user of its own, never root: the modems' devices are all it needs of the system.
                       "User=" + std::string(kServiceUser) + "\n" +
                       "Group=" + std::string(kServiceGroup) + "\n" +
                       "SupplementaryGroups=" + std::string(kModemDeviceGroup) + "\n" +
                       "NoNewPrivileges=yes\n"
                       "RuntimeDirectory=movrafax\n"
                       "RuntimeDirectoryMode=2770\n"
                       "StateDirectory=movrafax\n"
                       // Sticky: a member of the group cannot remove or replace the service's settings.
                       "StateDirectoryMode=3770\n"
                       "UMask=0007\n"
                       "KillMode=process\n"
                       "TimeoutStopSec=30\n"
                       "Restart=no\n"
                       "\n"
                       "[Install]\n"
                       "WantedBy=multi-user.target\n";
    return WithStartType(text, service.startType);
}

bool CanManageServices() { return access(SystemdUnitFolder().c_str(), W_OK) == 0; }

bool ServiceInstalled(std::string_view name) {
    struct stat st {};
    return stat(UnitFilePath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name becomes part of a path, so a slash, which would lead out of the unit folder, is
// refused. The order matters: systemd can enable the unit with its new content only after the file
// is in place and reloaded.
int WriteServiceUnit(const ServiceDefinition& service) {
    if (service.name.empty() || service.name.find('/') != std::string::npos || service.command.empty() ||
        service.command[0].empty() || service.command[0][0] != '/' || HasControlCharacters(service.description))
        return EINVAL;
    for (const std::string& argument : service.command)
        if (HasControlCharacters(argument)) return EINVAL;
    if (int error = WriteFileAtomically(UnitFilePath(service.name), ServiceUnitText(service))) return error;
    if (int error = ReloadSystemd()) return error;
    if (service.startType == kServiceAutoStart && Systemctl("enable", service.name) != 0) return EIO;
    return 0;
}

int SetServiceStartType(std::string_view name, int startType) {
    if (startType != kServiceAutoStart && startType != kServiceDemandStart && startType != kServiceDisabled)
        return EINVAL;
    const std::string path = UnitFilePath(name);
    std::ifstream in(path);
    if (!in) return ENOENT;
    std::stringstream text;
    text << in.rdbuf();
    const std::string changed = WithStartType(text.str(), startType);
    // Only a change to or from disabled alters the text. Going from on demand to automatic leaves
    // the file alone, skips the reload and needs just the enabling below.
    if (changed != text.str()) {
        if (int error = WriteFileAtomically(path, changed)) return error;
        if (int error = ReloadSystemd()) return error;
    }
    return Systemctl(startType == kServiceAutoStart ? "enable" : "disable", name) == 0 ? 0 : EIO;
}

int DeleteService(std::string_view name) {
    // Removed whatever the stop and the disabling say, as the unit must not outlive the request.
    Systemctl("stop", name);
    Systemctl("disable", name);
    // A file that is already gone counts as deleted, so the call can be repeated; the reload still
    // runs and makes systemd forget the unit.
    if (unlink(UnitFilePath(name).c_str()) != 0 && errno != ENOENT) return errno;
    return ReloadSystemd();
}

int Systemctl(std::string_view verb, std::string_view name) {
    return RunCommand({"systemctl", std::string(verb), std::string(name) + ".service"}, nullptr, kSystemctlTimeoutMs);
}

int QueryServiceStartType(std::string_view name) {
    CommandOutput output;
    // is-enabled answers on its output; its exit code is 1 for a unit that is not enabled.
    RunCommand({"systemctl", "is-enabled", std::string(name) + ".service"}, &output, kSystemctlTimeoutMs);
    std::istringstream words(output.out);
    std::string state;
    // Takes the first word without its line break; no output leaves the state empty, which ends as
    // 0 below.
    words >> state;
    if (state == "enabled") return kServiceAutoStart;
    // Other answers, such as "static" or "masked", fit none of the three start types.
    if (state != "disabled") return 0;
    std::ifstream in(UnitFilePath(name));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(kRefuseManualStart, 0) == 0 && line.find("yes") != std::string::npos) return kServiceDisabled;
    return kServiceDemandStart;
}

int QueryServiceState(std::string_view name) {
    CommandOutput output;
    if (RunCommand({"systemctl", "show", std::string(name) + ".service", "--property=LoadState,ActiveState"}, &output,
                   kSystemctlTimeoutMs) != 0)
        return kServiceStateUnknown;
    std::string load, active;
    std::istringstream lines(output.out);
    for (std::string line; std::getline(lines, line);) {
        // Each property comes as a "Name=value" line. They are matched by name, so their order is
        // free; 10 and 12 are the lengths of the two prefixes.
        if (line.rfind("LoadState=", 0) == 0) load = line.substr(10);
        if (line.rfind("ActiveState=", 0) == 0) active = line.substr(12);
    }
    // systemctl show also succeeds for a unit that does not exist and reports it as "not-found",
    // so the exit code alone cannot tell that the service is absent.
    if (load != "loaded") return kServiceStateUnknown;
    if (active == "active" || active == "reloading") return kServiceRunning;
    if (active == "activating") return kServiceStartPending;
    if (active == "deactivating") return kServiceStopPending;
    // What remains includes "inactive" and "failed": a service that crashed reads as stopped.
    return kServiceStopped;
}

}  // namespace platform
