/*
 * Works out where an install puts its files and decides whether a prefix is acceptable for the
 * helper. NormalPath is the base of the path logic: it works on the text alone, without looking at
 * the disk, and IsInside relies on both its arguments having that form. CheckPrefix runs its
 * textual tests first, then compares with the accounts' homes, and only then walks the folders on
 * disk. The remaining functions only compute names and create nothing.
 */
#include "install/common/install_places.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/registry/registry.h"

namespace kxinstall {
namespace {

std::string EnvFolder(const char* name, std::string_view fallback) {
    const char* value = std::getenv(name);
    // An unset, empty or relative value gives the fallback, so the result is absolute as long as
    // the fallback is.
    return value && value[0] == '/' ? std::string(value) : std::string(fallback);
}

bool SafeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
           c == '_' || c == '+' || c == '-';
}

// The homes of the system's accounts.
std::vector<std::string> Homes() {
    std::vector<std::string> homes;
    setpwent();
    while (const struct passwd* pw = getpwent())
        if (pw->pw_dir && pw->pw_dir[0] == '/') homes.push_back(NormalPath(pw->pw_dir));
    endpwent();
    return homes;
}

}  // namespace

std::string ProgramFolderOf(std::string_view prefix) { return std::string(prefix) + "/" + std::string(kProgramSubfolder); }

std::string PrefixOfProgramFolder(std::string_view programFolder) {
    std::string folder = NormalPath(programFolder);
    const std::string tail = "/" + std::string(kProgramSubfolder);
    // "/opt/movrafax/lib/movrafax" gives "/opt/movrafax". A bare "/lib/movrafax" is refused by the
    // size test, since its prefix would be empty.
    if (folder.size() <= tail.size() || !folder.ends_with(tail)) return {};
    return folder.substr(0, folder.size() - tail.size());
}

std::string NormalPath(std::string_view path) {
    if (path.empty() || path[0] != '/') return {};
    std::vector<std::string_view> parts;
    size_t start = 1;
    // `start` may equal the size after a trailing slash; that pass sees an empty part and ends the
    // loop. "/a/./b/../c/" becomes "/a/c", while "/a/../.." climbs too far and gives an empty
    // string.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(start, slash - start);
        if (part == "..") {
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (std::string_view part : parts) out += "/" + std::string(part);
    return out.empty() ? "/" : out;
}

bool IsInside(std::string_view path, std::string_view folder) {
    if (path == folder) return true;
    // "/" needs its own case, because the test below looks for a slash right after the folder's
    // name and here the slash is the name.
    if (folder == "/") return !path.empty() && path[0] == '/';
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

bool CheckPrefix(std::string_view prefix, std::string* why) {
    auto refuse = [&](const std::string& reason) {
        if (why) *why = std::string(prefix) + ": " + reason;
        return false;
    };
    if (prefix.empty() || prefix[0] != '/') return refuse("not an absolute path");
    for (char c : prefix)
        if (!SafeCharacter(c)) return refuse("only letters, digits and / . _ + - may name a prefix");
    // A prefix in another form is refused, not corrected. The comparisons and the walk below
    // depend on the normal form.
    if (NormalPath(prefix) != prefix) return refuse("not a plain path (\".\", \"..\", \"//\" or a trailing \"/\")");
    for (const char* system : {"/", "/usr", "/etc", "/home"})
        if (prefix == system) return refuse("a folder of the system");
    // The home is tested for lying inside the prefix: with an account's home at /srv/ftp, both
    // /srv/ftp and /srv are refused.
    for (const std::string& home : Homes())
        if (!home.empty() && IsInside(home, prefix)) return refuse("a user's home or a folder that holds one");
    // Every folder on the way must be root's and closed to others, or somebody else could change
    // what the helper writes. A sticky folder (/tmp) may be crossed, since others cannot move
    // what root made in it.
    std::vector<std::string> chain = {"/"};
    // For "/opt/movrafax" the chain is "/", "/opt", "/opt/movrafax". The order from parent to
    // child lets the loop below stop at the first folder that is not there.
    for (size_t slash = prefix.find('/', 1);; slash = prefix.find('/', slash + 1)) {
        chain.emplace_back(prefix.substr(0, slash));
        if (slash == std::string_view::npos) break;
    }
    for (size_t i = 0; i < chain.size(); ++i) {
        struct stat st {};
        // lstat does not follow a link, so a link on the way fails the folder test even when it
        // points to a folder.
        if (lstat(chain[i].c_str(), &st) != 0) break;  // the helper makes the rest
        if (!S_ISDIR(st.st_mode)) return refuse(chain[i] + " is not a folder");
        if (st.st_uid != 0) return refuse(chain[i] + " does not belong to root");
        const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // The sticky bit excuses only a folder that is passed through: with the usual sticky /tmp,
        // "/tmp/x" gets past it, but "/tmp" as the prefix itself is refused.
        if (othersWrite && (!(st.st_mode & S_ISVTX) || i + 1 == chain.size()))
            return refuse(chain[i] + " may be written by others");
    }
    return true;
}

std::string NextNumberedFolder(const std::string& folder) {
    long largest = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const struct dirent* entry = readdir(dir)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
            // Only names that are a number to their last character count: "00012" counts as 12,
            // "12a" does not. A folder that cannot be opened leaves the largest at 0, which gives
            // "00001".
            if (end != entry->d_name && *end == '\0' && number > largest) largest = number;
        }
        closedir(dir);
    }
    char name[32];
    // Five digits is a minimum, so 99999 is followed by "100000". Until the caller makes the
    // folder, a further call returns the same name.
    std::snprintf(name, sizeof name, "%.5ld", largest + 1);
    return folder + "/" + name;
}

std::string CupsServerBin() { return EnvFolder("CUPS_SERVERBIN", "/usr/lib/cups"); }

std::string SystemConfigFolder() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string first = dirs ? std::string(dirs).substr(0, std::string(dirs).find(':')) : std::string();
    return first.empty() || first[0] != '/' ? "/etc/xdg" : first;
}

std::string SystemAutostartFolder() { return SystemConfigFolder() + "/autostart"; }

std::string MergedMenusFolder() { return SystemConfigFolder() + "/menus/applications-merged"; }

std::string PolkitActionsFolder() { return EnvFolder("KX_POLKIT_ACTIONS_DIR", "/usr/share/polkit-1/actions"); }

// The qualifier is needed: without it the name would find this function and call itself without
// end.
std::string SystemRegistryFile() { return platform::SystemRegistryFile(); }

TCupsLink CupsBackendLink(std::string_view programFolder) {
    return {CupsServerBin() + "/backend/movrafax", std::string(programFolder) + "/movrafax-backend"};
}

TCupsLink CupsFilterLink(std::string_view programFolder) {
    return {CupsServerBin() + "/filter/rastertomovrafax", std::string(programFolder) + "/rastertomovrafax"};
}

}  // namespace kxinstall
