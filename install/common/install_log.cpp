/*
 * Keeps the install log as an INI file and translates between real paths and the shortened keys
 * stored in it. The object holds only three paths: each read or write opens the file anew through
 * platform::IniFile, so no entries are cached between calls. LogBool shortens its key with
 * Abbreviate, and a reader of Keys gets the path back through Resolve.
 */
#include "install/common/install_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/ini/ini.h"

namespace kxinstall {
namespace {

constexpr std::string_view kProgramMark = "*\\";
constexpr std::string_view kDataMark = "#\\";

// The part of `path` below `folder`, or nullopt-like empty with `found` false.
bool Below(std::string_view path, std::string_view folder, std::string* rest) {
    // At least one character must follow the slash, so the folder itself is not below itself. The
    // slash test keeps "/opt/ab" from matching "/opt/a", and an empty folder matches nothing.
    if (folder.empty() || path.size() <= folder.size() + 1 || !path.starts_with(folder) || path[folder.size()] != '/')
        return false;
    *rest = std::string(path.substr(folder.size() + 1));
    return true;
}

}  // namespace

TInstallLog::TInstallLog(std::string path, std::string programFolder, std::string dataFolder)
    : path_(std::move(path)), program_(std::move(programFolder)), data_(std::move(dataFolder)) {}

bool TInstallLog::Exists() const { return access(path_.c_str(), F_OK) == 0; }

bool TInstallLog::Create(int* error) {
    // Without O_TRUNC an existing log keeps its entries. O_NOFOLLOW makes the open fail when the
    // last component is a symbolic link.
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (error) *error = errno;
        return false;
    }
    close(fd);
    return true;
}

bool TInstallLog::Remove() { return platform::IniFile(path_).Remove(); }

void TInstallLog::LogBool(std::string_view section, std::string_view key, bool value) {
    // Only [file] keys are shortened; a [folder] key is stored as given, and Resolve hands such a
    // key back unchanged.
    const std::string name = section == "file" ? Abbreviate(key) : std::string(key);
    platform::IniFile(path_).Update([&](platform::IniEditor& e) {
        e.DeleteKey(section, name);
        e.WriteString(section, name, value ? "1" : "0");
    });
}

void TInstallLog::LogString(std::string_view section, std::string_view key, std::string_view text) {
    platform::IniFile(path_).Update([&](platform::IniEditor& e) {
        if (section != "main") e.DeleteKey(section, key);
        e.WriteString(section, key, text);
    });
}

void TInstallLog::LogDeleteKey(std::string_view section, std::string_view key) {
    platform::IniFile(path_).DeleteKey(section, key);
}

std::string TInstallLog::ReadString(std::string_view section, std::string_view key) const {
    return platform::IniFile(path_).ReadString(section, key, "");
}

std::vector<std::string> TInstallLog::Keys(std::string_view section) const {
    return platform::IniFile(path_).Snapshot()->Keys(section);
}

std::string TInstallLog::Resolve(std::string_view key) const {
    if (key.starts_with(kProgramMark)) return program_ + "/" + std::string(key.substr(kProgramMark.size()));
    // Without a data folder a "#\" key comes back as it stands instead of turning into a path
    // below "/".
    if (key.starts_with(kDataMark) && !data_.empty()) return data_ + "/" + std::string(key.substr(kDataMark.size()));
    return std::string(key);
}

std::string TInstallLog::Abbreviate(std::string_view path) const {
    std::string rest;
    // The program folder is tried first, so it wins when the data folder lies inside it. With
    // program folder "/opt/m/lib", "/opt/m/lib/x/y" becomes "*\x/y".
    if (Below(path, program_, &rest)) return std::string(kProgramMark) + rest;
    if (Below(path, data_, &rest)) return std::string(kDataMark) + rest;
    return std::string(path);
}

void TInstallLog::LogStart() {
    char text[64];
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    strftime(text, sizeof text, "%X %x", &local);
    LogString("main", "start", text);
}

}  // namespace kxinstall
