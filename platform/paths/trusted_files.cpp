/*
 * Opens files for reading and hands out a descriptor only after checking the opened file itself.
 * ReadTrustedFile relies on OpenTrustedFile, which takes its verdict from WhyNotTrusted.
 * OpenFileInside is a separate check of location and hard links and doesn't look at write
 * permissions. The caller owns a returned descriptor and must close it; on refusal it is closed
 * here.
 */
#include "platform/paths/trusted_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

bool OwnOrRoot(uid_t uid) { return uid == geteuid() || uid == 0; }

// Empty on any failure, which OpenFileInside treats as a refusal.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

// Takes a descriptor, not a path, so the verdict holds for the very file that will be read even if
// its name is replaced meanwhile. The descriptor stays open either way.
std::string WhyNotTrusted(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (!OwnOrRoot(st.st_uid)) return "owned by user " + std::to_string(st.st_uid) + ", not by this one";
    // One of the two bits is enough: 0620 leaves 0020 and is refused, 0644 leaves 0.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return "others may write it";
    return {};
}

int OpenTrustedFile(const std::string& path, std::string* why) {
    struct stat link {};
    // lstat describes the link itself, while fstat after the open describes its target, so both
    // owners get checked.
    if (lstat(path.c_str(), &link) != 0) {
        if (why) *why = std::strerror(errno);
        return -1;
    }
    if (S_ISLNK(link.st_mode) && !OwnOrRoot(link.st_uid)) {
        if (why) *why = "a link of user " + std::to_string(link.st_uid) + ", not of this one";
        return -1;
    }
    // O_NONBLOCK keeps the open from waiting for a writer on a fifo, which is then refused by its
    // type.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return -1;
    }
    std::string reason = WhyNotTrusted(fd);
    if (!reason.empty()) {
        close(fd);
        if (why) *why = std::move(reason);
        return -1;
    }
    return fd;
}

bool ReadTrustedFile(const std::string& path, std::string& bytes, std::string* why) {
    const int fd = OpenTrustedFile(path, why);
    if (fd < 0) return false;
    // Cleared only once the file is accepted: a refusal leaves the caller's old content, a later
    // read error leaves the part read so far.
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (why) *why = std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

int OpenFileInside(const std::string& folder, const std::string& path) {
    std::string base = RealPath(folder);
    if (base.empty()) return -1;
    // The closing slash makes the prefix end at a folder boundary: "/a/In/" doesn't match
    // "/a/Inbox/f". The root folder already ends in one.
    if (base.back() != '/') base += '/';
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    // Judged by where the opened file is, so that no link swapped in after a check can lead out;
    // a second name of another user's file (a hard link made into the folder) is no file of it.
    const std::string opened = RealPath("/proc/self/fd/" + std::to_string(fd));
    struct stat st {};
    const bool inside = !opened.empty() && opened.compare(0, base.size(), base) == 0 && fstat(fd, &st) == 0 &&
                        S_ISREG(st.st_mode) && (st.st_nlink == 1 || st.st_uid == geteuid());
    if (!inside) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace platform
