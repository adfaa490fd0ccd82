/*
 * Answers registry reads and writes from INI files and works out the suite's folders from them. A
 * Registry only holds two file names; its calls open the INI files anew, and the free functions
 * build a fresh Registry from the environment, so a changed variable takes effect at the next
 * call. Reads try the user's file and then the system's, while writes go to the user's file alone.
 */
#include "platform/registry/registry.h"

#include "platform/binder/binder.h"
#include "platform/ini/ini.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

constexpr const char* kSystemFile = "/etc/movrafax/registry.ini";
constexpr const char* kServiceDataFolder = "/var/lib/movrafax";

// HOME wins when it is not empty, then the account entry of the effective user. With neither the
// result is empty, and paths built on it start at the root.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const struct passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// An XDG base folder: the variable when it holds an absolute path, else $HOME + `fallback`.
std::string XdgFolder(const char* variable, const char* fallback) {
    // A relative or empty value is ignored, so the result does not depend on the current folder.
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    return HomeFolder() + fallback;
}

// Creates each missing folder from the top down: for /home/u/.config it tries /home, /home/u and
// /home/u/.config. The search starts at 1 to skip the leading slash, and folders that exist are
// passed over.
bool MakeFolders(const std::string& path, int* error) {
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = errno;
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

}  // namespace

Registry Registry::ForThisProcess() {
    if (const char* file = std::getenv("KX_REGISTRY_FILE"); file && *file) return Registry("", file);
    return Registry(kSystemFile, XdgFolder("XDG_CONFIG_HOME", "/.config") + "/movrafax/registry.ini");
}

std::string Registry::ReadString(std::string_view keyPath, std::string_view valueName) const {
    auto user = IniFile(userFile_).Snapshot();
    // Presence decides, not the text, so an empty value in the user's file hides the system's.
    // Both questions go to one snapshot and see the same content.
    if (user->HasKey(keyPath, valueName) || systemFile_.empty()) return user->ReadString(keyPath, valueName, "");
    return IniFile(systemFile_).ReadString(keyPath, valueName, "");
}

bool Registry::HasValue(std::string_view keyPath, std::string_view valueName) const {
    return IniFile(userFile_).Snapshot()->HasKey(keyPath, valueName) ||
           (!systemFile_.empty() && IniFile(systemFile_).Snapshot()->HasKey(keyPath, valueName));
}

bool Registry::WriteString(std::string_view keyPath, std::string_view valueName, std::string_view text,
                           int* error) const {
    const size_t slash = userFile_.rfind('/');
    // A bare file name, or a file directly under the root, has no folder to create.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(userFile_.substr(0, slash), error)) return false;
    return IniFile(userFile_).WriteString(keyPath, valueName, text, error);
}

std::string SystemRegistryFile() {
    if (const char* file = std::getenv("KX_REGISTRY_FILE"); file && *file) return file;
    return kSystemFile;
}

std::string ServiceDataFolder() {
    if (const char* folder = std::getenv("KX_SERVICE_DATA_DIR"); folder && folder[0] == '/') return folder;
    return kServiceDataFolder;
}

std::string ReadRegString(std::string_view keyPath, std::string_view valueName) {
    return Registry::ForThisProcess().ReadString(keyPath, valueName);
}

bool WriteRegString(std::string_view keyPath, std::string_view valueName, std::string_view text, int* error) {
    return Registry::ForThisProcess().WriteString(keyPath, valueName, text, error);
}

MovraFolders GetMovraFolders(bool serviceMode) {
    const Registry registry = Registry::ForThisProcess();
    MovraFolders folders{registry.ReadString(kMovraFaxKey, "Path"), registry.ReadString(kMovraFaxKey, "DataPath")};
    // Here an empty text counts as unset, so a Path or DataPath stored empty leads to the default
    // folder.
    if (folders.program.empty()) folders.program = ProgramFolder();
    if (folders.data.empty())
        folders.data = serviceMode ? ServiceDataFolder() : XdgFolder("XDG_DATA_HOME", "/.local/share") + "/movrafax";
    return folders;
}

}  // namespace platform
