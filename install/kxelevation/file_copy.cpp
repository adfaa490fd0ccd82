// install-files: the files the setup folder's script lists, copied into the prefix. Each file is
// written under a new name and renamed into place, so a program that runs keeps its old file; a
// changed file of [backup] is saved first into Backup/NNNNN of the program folder.
#include "install/kxelevation/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "install/common/helper_protocol.h"
#include "install/common/install_places.h"
#include "install/common/setup_script.h"
#include "install/kxelevation/helper_files.h"

namespace kxelevation {
namespace {

using kxinstall::IsInside;
using kxinstall::NormalPath;

struct TCopyRun {
    kxinstall::TInstallLog* log;
    std::string setupFolder;
    std::string treeRoot;  // sources stay below it
    std::string prefix;
    std::string program;
    std::string backupFolder;  // made by the first backup of the run
    bool failed = false;
};

bool SameTime(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The user pkexec runs the helper for may have the helper copy only what they can read.
bool CallerMayRead(const struct stat& st) {
    const char* uid = std::getenv("PKEXEC_UID");
    if (!uid || !*uid) return true;
    return st.st_uid == static_cast<uid_t>(std::strtoul(uid, nullptr, 10)) || (st.st_mode & S_IROTH);
}

// Copies the open file into `target` through a new name renamed into place: the source's
// modification time, its mode without writes of others or set-id bits, root's.
bool CopyInto(int source, const struct stat& st, const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string temporary = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".kxnew";
    unlink(temporary.c_str());
    const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) return false;
    bool ok = lseek(source, 0, SEEK_SET) == 0;
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = read(source, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ok && fchmod(out, st.st_mode & 0755) == 0 && fsync(out) == 0 && futimens(out, times) == 0;
    ok = close(out) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

// NewBackupFolder: Backup/ + the largest number there plus one, five digits.
std::string NewBackupFolder(TCopyRun& run) {
    const std::string folder = kxinstall::NextNumberedFolder(run.program + "/Backup");
    return MakeFolders(folder, run.log, run.prefix) ? folder : std::string();
}

// Saves the target before it is overwritten: below the numbered folder at its place in the
// program folder, or, outside it, at its whole path.
void BackUp(TCopyRun& run, const std::string& target) {
    if (run.backupFolder.empty()) run.backupFolder = NewBackupFolder(run);
    const std::string below = IsInside(target, run.program) ? target.substr(run.program.size()) : target;
    const std::string copy = run.backupFolder + below;
    const int in = open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    const bool saved = !run.backupFolder.empty() && in >= 0 && fstat(in, &st) == 0 &&
                       MakeFolders(FolderOf(copy), run.log, run.prefix) && CopyInto(in, st, copy);
    if (in >= 0) close(in);
    if (!run.backupFolder.empty()) run.log->LogBool("file", copy, saved);
    if (!saved) Say(kxinstall::kLineBackupFailed, copy);
}

void CopyToTarget(TCopyRun& run, int source, const struct stat& st, const std::string& item, bool onlyMissing,
                  bool withBackup) {
    const std::string target = NormalPath(run.program + "/" + item);
    if (target.empty() || !IsInside(target, run.prefix) || target == run.program) {
        Say(kxinstall::kLineCopyFailed, run.program + "/" + item);
        run.failed = true;
        return;
    }
    struct stat existing {};
    const bool exists = lstat(target.c_str(), &existing) == 0;
    if (onlyMissing && exists) return;
    if (withBackup && exists && S_ISREG(existing.st_mode) && !SameTime(existing.st_mtim, st.st_mtim))
        BackUp(run, target);
    const bool copied = source >= 0 && MakeFolders(FolderOf(target), run.log, run.prefix) && CopyInto(source, st, target);
    struct stat found {};
    const bool done = copied && lstat(target.c_str(), &found) == 0;
    run.log->LogBool("file", target, done);
    if (done) {
        Say(kxinstall::kLineCopied, target, found.st_size);
    } else {
        Say(kxinstall::kLineCopyFailed, target);
        run.failed = true;
    }
}

// The source's file, open, when it lies in the setup tree and the caller may read it; -1 else.
int OpenSource(const TCopyRun& run, const std::string& source, struct stat* st) {
    const std::string path = NormalPath(run.setupFolder + "/" + source);
    char real[PATH_MAX];
    if (path.empty() || !IsInside(path, run.treeRoot) || !realpath(path.c_str(), real) || !IsInside(real, run.treeRoot))
        return -1;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || !CallerMayRead(*st)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool CheckSetupFolder(const std::string& setupFolder, std::string* why) {
    auto refuse = [&](const std::string& reason) {
        if (why) *why = setupFolder + ": " + reason;
        return false;
    };
    if (NormalPath(setupFolder) != setupFolder || setupFolder == "/") return refuse("not an absolute plain path");
    const std::string script = setupFolder + "/" + std::string(kxinstall::kSetupScriptName);
    struct stat st {};
    if (lstat(script.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return refuse("no setup.ini");
    if (kxinstall::ReadCopySection(script, "file list").empty()) return refuse("setup.ini lists no files");
    return true;
}

int InstallFiles(const std::string& setupFolder, const std::string& prefix) {
    kxinstall::TInstallLog log = PrefixLog(prefix);
    TCopyRun run{&log, setupFolder, kxinstall::PrefixOfProgramFolder(setupFolder), prefix,
                 kxinstall::ProgramFolderOf(prefix), {}};
    if (run.treeRoot.empty()) run.treeRoot = setupFolder;
    char real[PATH_MAX];
    if (realpath(run.treeRoot.c_str(), real)) run.treeRoot = real;
    if (!MakeFolders(run.program, &log, prefix) || !log.Create()) {
        Say(kxinstall::kLineCopyFailed, log.path());
        return kxinstall::kHelperFailed;
    }
    const std::string script = setupFolder + "/" + std::string(kxinstall::kSetupScriptName);
    log.LogString("main", "version", kxinstall::ReadSetupMain(script).productName);
    // The program folder's folders of [directory list] (the data folder's are the wizard's).
    for (const std::string& item : kxinstall::ReadDirectoryList(script)) {
        if (kxinstall::IsDataTarget(item)) continue;
        const std::string folder = NormalPath(run.program + "/" + item);
        if (folder.empty() || !IsInside(folder, prefix) || !MakeFolders(folder, &log, prefix)) run.failed = true;
    }
    for (const kxinstall::TCopySection& section : kxinstall::kCopySections) {
        for (const kxinstall::TCopyLine& line : kxinstall::ReadCopySection(script, section.name)) {
            struct stat st {};
            const int source = OpenSource(run, line.source, &st);
            if (source < 0 && section.withBackup) {
                Say(kxinstall::kLineMissing, setupFolder + "/" + line.source);
                continue;
            }
            for (const std::string& target : line.targets)
                if (!kxinstall::IsDataTarget(target))  // the wizard copies those into the user's home
                    CopyToTarget(run, source, st, target, section.onlyMissing, section.withBackup);
            if (source >= 0) close(source);
        }
    }
    return run.failed ? kxinstall::kHelperFailed : kxinstall::kHelperDone;
}

}  // namespace kxelevation
