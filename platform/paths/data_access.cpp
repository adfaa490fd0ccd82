#include "platform/paths/data_access.h"

#include "platform/paths/data_folders.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

// The access bits that `access` takes away from what the suite writes.
mode_t StrippedBits(DataAccess access) { return access == DataAccess::kOwner ? 077 : 007; }

// Narrows one entry of this user; links and entries of others stay. 1 when its mode changed.
int NarrowEntry(const std::string& path, mode_t strip) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != geteuid()) return 0;
    const mode_t mode = st.st_mode & 07777;
    if ((mode & strip) == 0) return 0;
    // Opened without following a link, so that an entry swapped for a link meanwhile is not
    // the one changed.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        const bool changed = fchmod(fd, mode & ~strip) == 0;
        close(fd);
        return changed ? 1 : 0;
    }
    return fchmodat(AT_FDCWD, path.c_str(), mode & ~strip, AT_SYMLINK_NOFOLLOW) == 0 ? 1 : 0;
}

// A subfolder the suite makes in its data folder, in any spelling.
bool IsSuiteFolder(std::string_view name) {
    for (std::string_view suite : {kServiceFolderName, kSpoolFolderName, kLogsFolderName, kTempFolderName,
                                   kStampsFolderName, kHeadersFolderName, kCoverPagesFolderName, kInFolderName,
                                   kOutFolderName, kSoundsFolderName, kPhoneBooksFolderName, kPluginsFolderName,
                                   kImageFolderName, kSkinsFolderName, kUpdateFolderName})
        if (name.size() == suite.size() && strncasecmp(name.data(), suite.data(), name.size()) == 0) return true;
    return false;
}

}  // namespace

DataAccess DataFolderAccess(std::string_view folder) {
    struct stat st {};
    const std::string path(folder);
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DataAccess::kOwner;
    return (st.st_mode & S_ISGID) ? DataAccess::kServiceGroup : DataAccess::kOwner;
}

mode_t DataFolderMode(DataAccess access) { return access == DataAccess::kOwner ? 0700 : 02770; }

mode_t DataFileMode(DataAccess access) { return access == DataAccess::kOwner ? 0600 : 0660; }

void UseDataAccess(DataAccess access) { umask(StrippedBits(access)); }

mode_t CreationMode(mode_t requested) {
    // Read from the process's status, as setting the mask to learn it would race other threads.
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(f);
    }
    return requested & ~mask;
}

bool MakeDataFolder(const std::string& folder, DataAccess access, int* error) {
    if (folder.empty()) {
        if (error) *error = EINVAL;
        return false;
    }
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), DataFolderMode(access)) == 0) {
            // mkdir leaves the setgid bit to the parent and the rest to the mask: set them as asked.
            chmod(part.c_str(), DataFolderMode(access));
        } else if (errno != EEXIST) {
            if (error) *error = errno;
            return false;
        } else if (slash == std::string::npos) {
            struct stat st {};
            if (stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                if (error) *error = ENOTDIR;
                return false;
            }
            NarrowEntry(part, StrippedBits(access));
        }
        if (slash == std::string::npos) return true;
    }
}

int NarrowDataAccess(const std::string& folder, DataAccess access) {
    namespace fs = std::filesystem;
    const mode_t strip = StrippedBits(access);
    int changed = NarrowEntry(folder, strip);
    std::error_code ec;
    for (fs::directory_iterator top(folder, ec), end; !ec && top != end; top.increment(ec)) {
        const fs::file_status status = top->symlink_status(ec);
        if (ec) break;
        if (fs::is_regular_file(status)) {
            changed += NarrowEntry(top->path().string(), strip);
            continue;
        }
        if (!fs::is_directory(status) || !IsSuiteFolder(top->path().filename().string())) continue;
        changed += NarrowEntry(top->path().string(), strip);
        fs::recursive_directory_iterator it(top->path(), fs::directory_options::skip_permission_denied, ec);
        for (const fs::recursive_directory_iterator inner; !ec && it != inner; it.increment(ec))
            changed += NarrowEntry(it->path().string(), strip);
        ec.clear();
    }
    return changed;
}

bool ProtectServiceFolders(const std::string& folder, int* error) {
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& path : {base, base + std::string(kServiceFolderName), base + std::string(kLogsFolderName)}) {
        if (!MakeDataFolder(path, DataAccess::kServiceGroup, error)) return false;
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0) {
            if (error) *error = errno;
            if (fd >= 0) close(fd);
            return false;
        }
        // A folder of another owner (the installer makes the data folder root's) is that owner's to set.
        const bool changed = st.st_uid != geteuid() || (st.st_mode & S_ISVTX) || fchmod(fd, (st.st_mode & 07777) | S_ISVTX) == 0;
        if (!changed && error) *error = errno;
        close(fd);
        if (!changed) return false;
    }
    // The sticky bit stops a replacement, not a rewrite in place: the settings and the protocol
    // logs, which no member writes, keep the group's reading only.
    constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;
    NarrowEntry(base + "movrafax.ini", kOthersWrite);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(base + std::string(kLogsFolderName), ec))
        NarrowEntry(entry.path().string(), kOthersWrite);
    return true;
}

}  // namespace platform
