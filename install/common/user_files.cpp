#include "install/common/user_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/common/record_file.h"
#include "install/common/file_types.h"
#include "install/common/install_places.h"
#include "install/common/prefix_files.h"
#include "install/common/setup_script.h"
#include "platform/ini/ini.h"
#include "platform/process/run_command.h"

namespace kxinstall {
namespace {

constexpr const char* kSettingsName = "movrafax.ini";
constexpr int kToolLimitMs = 30000;

std::string Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::string ConfigHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return config && *config == '/' ? config : Home() + "/.config";
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool SameTime(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Copies a file, keeping its modification time; the copy is the user's (the source's mode
// without writes of others).
bool CopyKeepingTime(const std::string& source, const std::string& target) {
    struct stat st {};
    if (stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const std::string bytes = ReadAll(source);
    if (static_cast<off_t>(bytes.size()) != st.st_size || !kx::ReplaceFileAtomically(target, bytes)) return false;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return chmod(target.c_str(), st.st_mode & 0755) == 0 && utimensat(AT_FDCWD, target.c_str(), times, 0) == 0;
}

std::string NewBackupFolder(const std::string& dataFolder) { return NextNumberedFolder(dataFolder + "/Backup"); }

// The entries of the prefix that take files of the suite's types.
std::string EntryFile(const std::string& prefix, const char* entry) { return prefix + "/share/applications/" + entry; }

// A path the user's uninstall may delete: below the data folder, or a menu entry's copy on the
// desktop.
bool UserMayDelete(const std::string& path, const std::string& dataFolder, const std::string& desktop) {
    const std::string normal = NormalPath(path);
    if (normal.empty() || normal != path) return false;
    if (IsInside(normal, dataFolder) && normal != dataFolder) return true;
    return FolderOf(normal) == desktop && FindPrefixFile(normal.substr(normal.rfind('/') + 1)) != nullptr;
}

// The data folder of a "delete all": a folder of the user's below the home or the data home, not
// either of them.
bool MayRemoveDataFolder(const std::string& dataFolder) {
    const std::string folder = NormalPath(dataFolder);
    if (folder.empty() || folder != dataFolder) return false;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string home = NormalPath(Home());
    const std::string share = dataHome && *dataHome == '/' ? NormalPath(dataHome) : home + "/.local/share";
    const bool below = (IsInside(folder, home) && folder != home) || (IsInside(folder, share) && folder != share);
    if (!below || folder == home + "/.local" || folder == share) return false;
    struct stat st {};
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

}  // namespace

TInstallLog UserLog(const std::string& dataFolder, const std::string& programFolder) {
    return TInstallLog(dataFolder + "/install.ini", programFolder, dataFolder);
}

bool MakeUserFolder(const std::string& folder, bool* made) {
    if (made) *made = false;
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (folder.empty() || folder == "/" || !MakeUserFolder(FolderOf(folder))) return false;
    if (mkdir(folder.c_str(), 0700) != 0) return errno == EEXIST && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (made) *made = true;
    return true;
}

void CreateDataFolders(const std::string& script, const std::string& dataFolder, TInstallLog& log) {
    for (const std::string& item : ReadDirectoryList(script)) {
        if (!IsDataTarget(item)) continue;  // the program folder's are the helper's
        std::string value = DataTargetPath(item);
        std::replace(value.begin(), value.end(), '\\', '/');
        bool made = false;
        const bool there = MakeUserFolder(dataFolder + "/" + value, &made);
        log.LogBool("folder", dataFolder + "/" + value, there && made);
        for (size_t slash; (slash = value.rfind('/')) != std::string::npos;) {
            value.resize(slash);
            log.LogBool("folder", dataFolder + "/" + value, true);
        }
    }
}

void CopyDataTargets(const std::string& setupFolder, const std::string& script, const std::string& dataFolder,
                     TInstallLog& log, const std::function<void(const TDataCopy&)>& onCopy) {
    std::string backupFolder;
    for (const TCopySection& section : kCopySections) {
        for (const TCopyLine& line : ReadCopySection(script, section.name)) {
            const std::string source = setupFolder + "/" + line.source;
            struct stat from {};
            const bool present = stat(source.c_str(), &from) == 0 && S_ISREG(from.st_mode);
            for (const std::string& item : line.targets) {
                if (!IsDataTarget(item)) continue;
                std::string relative = DataTargetPath(item);
                std::replace(relative.begin(), relative.end(), '\\', '/');
                TDataCopy copy;
                copy.source = source;
                copy.target = NormalPath(dataFolder + "/" + relative);
                if (copy.target.empty() || !IsInside(copy.target, dataFolder)) continue;
                if (!present && section.withBackup) {
                    copy.missing = true;
                    if (onCopy) onCopy(copy);
                    break;
                }
                struct stat existing {};
                const bool exists = lstat(copy.target.c_str(), &existing) == 0;
                if (section.onlyMissing && exists) continue;
                if (section.withBackup && exists && S_ISREG(existing.st_mode) && !SameTime(existing.st_mtim, from.st_mtim)) {
                    if (backupFolder.empty()) backupFolder = NewBackupFolder(dataFolder);
                    copy.backup = backupFolder + "/" + relative;
                    const bool saved = MakeUserFolder(FolderOf(copy.backup)) && CopyKeepingTime(copy.target, copy.backup);
                    log.LogBool("file", copy.backup, saved);
                    copy.backupFailed = !saved;
                }
                copy.done = present && MakeUserFolder(FolderOf(copy.target)) && CopyKeepingTime(source, copy.target);
                struct stat found {};
                copy.done = copy.done && stat(copy.target.c_str(), &found) == 0;
                copy.bytes = copy.done ? found.st_size : 0;
                log.LogBool("file", copy.target, copy.done);
                if (onCopy) onCopy(copy);
            }
        }
    }
}

std::string DesktopFolder() {
    platform::CommandOutput output;
    std::string folder;
    if (platform::RunCommand({"xdg-user-dir", "DESKTOP"}, &output, kToolLimitMs) == 0)
        folder = output.out.substr(0, output.out.find('\n'));
    folder = NormalPath(folder);
    return folder.empty() || folder == "/" ? NormalPath(Home() + "/Desktop") : folder;
}

bool InstallDesktopCopy(const std::string& prefix, TInstallLog& log) {
    const std::string entry = EntryFile(prefix, std::string(kMainEntry).c_str());
    const std::string desktop = DesktopFolder();
    const std::string copy = desktop + "/" + std::string(kMainEntry);
    bool made = false;
    struct stat st {};
    const bool done = stat(entry.c_str(), &st) == 0 && MakeUserFolder(desktop, &made) &&
                      kx::ReplaceFileAtomically(copy, ReadAll(entry)) && chmod(copy.c_str(), 0755) == 0;
    if (made) log.LogBool("folder", desktop, true);
    log.LogBool("file", copy, done);
    return done;
}

void RemoveOldShortcuts(TInstallLog& log) {
    for (const std::string& key : log.Keys("file")) {
        if (!key.ends_with(".desktop")) continue;
        const std::string path = log.Resolve(key);
        if (path.starts_with("/")) unlink(path.c_str());
        log.LogDeleteKey("file", key);
        const std::string folder = FolderOf(path);
        if (!log.ReadString("folder", folder).empty() && rmdir(folder.c_str()) == 0) log.LogDeleteKey("folder", folder);
    }
}

void SetDefaultPrograms(const std::string& prefix, uint8_t choices, uint32_t versionCode, bool client,
                        TInstallLog& log) {
    for (const TFileType& type : kFileTypes) {
        if (!*type.mimeType) continue;
        struct stat st {};
        const bool chosen = (choices & type.bit) && FileTypeOffered(type, versionCode, client) &&
                            stat(EntryFile(prefix, type.entry).c_str(), &st) == 0;
        if (chosen && platform::RunCommand({"xdg-mime", "default", type.entry, type.mimeType}, nullptr, kToolLimitMs) == 0)
            log.LogString("mimedefault", type.mimeType, type.entry);
        else
            log.LogDeleteKey("mimedefault", type.mimeType);
    }
}

std::string UserMimeAppsFile() { return ConfigHome() + "/mimeapps.list"; }

void RemoveDefaultPrograms(TInstallLog& log) {
    const std::vector<std::string> types = log.Keys("mimedefault");
    if (types.empty()) return;
    const std::string file = UserMimeAppsFile();
    std::istringstream in(ReadAll(file));
    std::string out;
    bool inDefaults = false, changed = false, any = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("[")) inDefaults = line.starts_with("[Default Applications]");
        const size_t equals = line.find('=');
        if (inDefaults && equals != std::string::npos) {
            const std::string type = line.substr(0, equals);
            const std::string ours = std::find(types.begin(), types.end(), type) != types.end()
                                         ? log.ReadString("mimedefault", type)
                                         : std::string();
            if (!ours.empty()) {
                // The value is a list of entries: ours leaves it.
                std::string kept;
                std::istringstream entries(line.substr(equals + 1));
                for (std::string entry; std::getline(entries, entry, ';');)
                    if (!entry.empty() && entry != ours) kept += entry + ";";
                changed = true;
                if (kept.empty()) continue;
                line = type + "=" + kept;
            }
        }
        out += line + "\n";
        if (!line.empty() && !line.starts_with("[")) any = true;
    }
    if (changed) {
        if (any) kx::ReplaceFileAtomically(file, out);
        else unlink(file.c_str());
    }
    for (const std::string& type : types) log.LogDeleteKey("mimedefault", type);
}

bool WriteInstallSettings(const std::string& dataFolder, const TInstallSettings& s, TInstallLog& log) {
    const std::string path = dataFolder + "/" + kSettingsName;
    constexpr const char* kMissing = "\x01";
    const bool written = platform::IniFile(path).Update([&](platform::IniEditor& e) {
        e.WriteString("History", "Title", s.productName);
        e.WriteString("History", "ProductName", s.productName);
        const std::string code = std::to_string(s.versionCode);
        if (e.ReadString("History", "VersionCode", code) != code) e.DeleteKey("History", "FormColor");
        e.WriteString("History", "VersionCode", code);
        if (e.ReadString("History", "Version", s.version) != s.version) e.WriteString("History", "NewVersion", "1");
        e.WriteString("History", "Version", s.version);
        if (!s.buildDate.empty()) e.WriteString("History", "BuildDate", s.buildDate);
        e.WriteString("User", "Language", s.language);
        e.WriteString("Setup", "Instructions", s.instructions);
        if (e.ReadString("Send", "SendPath", kMissing) == kMissing) e.WriteString("Send", "SendPath", dataFolder + "/Out/");
        if (e.ReadString("Report", "Records", kMissing) == kMissing) e.WriteString("Report", "Records", "10000");
        if (!s.affiliate.empty()) e.WriteString("User", "Affiliate", s.affiliate);
    });
    log.LogBool("file", path, written);
    return written;
}

std::string FindAffiliateCode(const std::string& prefix, const std::vector<std::string>& programNames) {
    const auto upper = [](std::string text) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return text;
    };
    const std::string upperPrefix = upper(prefix);
    for (const std::string& name : programNames) {
        const size_t underscore = name.find('_');
        if (underscore == std::string::npos || !upper(name).starts_with(upperPrefix)) continue;
        const size_t dot = name.find('.', underscore + 1);
        return name.substr(underscore + 1, dot == std::string::npos ? std::string::npos : dot - underscore - 1);
    }
    return {};
}

std::vector<std::string> RunningProgramNames(const std::string& ownInvocation) {
    std::vector<std::string> names;
    if (!ownInvocation.empty()) names.push_back(std::filesystem::path(ownInvocation).filename().string());
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", failure)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string argument;
        // The program and, for an interpreter, the script it runs.
        for (int i = 0; i < 2 && std::getline(in, argument, '\0'); ++i)
            if (!argument.empty()) names.push_back(std::filesystem::path(argument).filename().string());
    }
    return names;
}

bool ResetSettings(const std::string& dataFolder, const std::string& productName) {
    const std::string path = dataFolder + "/" + kSettingsName;
    const auto old = platform::IniFile(path).Snapshot();
    constexpr int kCounterLimit = 9999000;
    std::string recFile = old->ReadString("Receive", "RecFile", "");
    std::string wavFile = old->ReadString("Receive", "WavFile", "");
    int recordNumber = old->ReadInt("Receive", "RecordNumber", 0);
    auto counted = [&](const std::string& name) {
        if (name.size() < 8) return false;
        const std::string digits = name.substr(1, 7);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
        return std::stoi(digits) < kCounterLimit;
    };
    if (!(recordNumber < kCounterLimit && counted(recFile) && counted(wavFile))) {
        recFile = "f0000001.tif";
        wavFile = "v0000001.wav";
        recordNumber = 1;
    }
    const std::string version = old->ReadString("History", "Version", "");
    const std::string versionCode = std::to_string(old->ReadInt("History", "VersionCode", 0));
    const std::string nextGroup = old->ReadString("Server", "NextGroupID", "10001");
    const std::string nextUser = old->ReadString("Server", "NextUserID", "1");
    const std::string instructions = old->ReadString("Setup", "Instructions", "");
    const std::string buildDate = old->ReadString("History", "BuildDate", "");
    platform::IniFile file(path);
    if (!file.Remove()) return false;
    return file.Update([&](platform::IniEditor& e) {
        e.WriteString("Receive", "RecFile", recFile);
        e.WriteString("Receive", "WavFile", wavFile);
        e.WriteString("Receive", "RecordNumber", std::to_string(recordNumber));
        e.WriteString("History", "Title", productName);
        e.WriteString("History", "ProductName", productName);
        e.WriteString("History", "Version", version);
        e.WriteString("History", "VersionCode", versionCode);
        e.WriteString("Server", "NextGroupID", nextGroup);
        e.WriteString("Server", "NextUserID", nextUser);
        e.WriteString("Setup", "Instructions", instructions);
        if (!buildDate.empty()) e.WriteString("History", "BuildDate", buildDate);
        e.WriteString("Send", "SendPath", dataFolder + "/Out/");
    });
}

std::vector<TUserRemoval> UninstallUserPart(TInstallLog& log, const std::string& dataFolder, bool all,
                                            const std::function<void(const std::string&)>& onEntry) {
    std::vector<TUserRemoval> report;
    RemoveDefaultPrograms(log);
    const std::string desktop = DesktopFolder();
    bool everything = true;
    for (const std::string& key : log.Keys("file")) {
        TUserRemoval entry;
        entry.path = log.Resolve(key);
        if (onEntry) onEntry(entry.path);
        if (entry.path == log.path()) {
            continue;
        } else if (!UserMayDelete(entry.path, dataFolder, desktop)) {
            entry.left = true;
        } else {
            struct stat st {};
            entry.deleted = lstat(entry.path.c_str(), &st) != 0 || (!S_ISDIR(st.st_mode) && unlink(entry.path.c_str()) == 0);
            if (entry.path.ends_with(std::string("/") + kSettingsName)) platform::IniFile(entry.path).Remove();
            if (entry.deleted) log.LogDeleteKey("file", key);
            everything = everything && entry.deleted;
        }
        report.push_back(entry);
    }
    for (const std::string& folder : log.Keys("folder")) {
        if (onEntry) onEntry(folder);
        if (!UserMayDelete(folder, dataFolder, desktop) && !(folder == desktop)) continue;
        if (log.ReadString("folder", folder) == "1") rmdir(folder.c_str());
    }
    if (all && MayRemoveDataFolder(dataFolder)) {
        std::error_code error;
        std::filesystem::remove_all(dataFolder, error);
        return report;
    }
    if (everything && std::none_of(report.begin(), report.end(), [](const TUserRemoval& r) { return r.left; }))
        log.Remove();
    return report;
}

}  // namespace kxinstall
