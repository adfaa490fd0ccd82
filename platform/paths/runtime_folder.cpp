/*
 * Picks a base folder, makes the suite's folder in it and then checks what is really there,
 * whether just made or found.
 */
#include "platform/paths/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// A folder we may keep private objects in: ours, a real directory, closed to everyone else.
bool IsPrivateFolder(const std::string& path, std::string* error) {
    struct stat st {};
    // lstat shows a link as a link, so it fails the folder test below.
    if (lstat(path.c_str(), &st) != 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    // Any group or other bit refuses the folder: 0750 leaves 050.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        if (error) *error = path + ": not a private folder of this user";
        return false;
    }
    return true;
}

bool MakePrivateFolder(const std::string& path, std::string* error) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    return IsPrivateFolder(path, error);
}

std::string Base() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // Taken unchecked; mkdir makes one level only, so a missing base ends in an error.
    if (xdg && *xdg) return xdg;
    std::string run = "/run/user/" + std::to_string(geteuid());
    struct stat st {};
    if (stat(run.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) return run;
    return {};
}

}  // namespace

std::string RuntimeFolder(std::string* error) {
    std::string base = Base();
    // All users share /tmp, so the user's number keeps their folders apart.
    std::string folder = base.empty() ? "/tmp/movrafax-" + std::to_string(geteuid()) : base + "/movrafax";
    if (!MakePrivateFolder(folder, error)) return {};
    return folder;
}

}  // namespace platform
