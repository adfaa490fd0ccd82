/*
 * Starts a program for a session's user, with an environment built from the account and the
 * session. It forks twice: the first child starts the program and exits, while the caller learns
 * the program's id from one pipe and a failed start from another. A root caller's process takes on
 * the user's identity just before the exec; any other caller can start programs only for itself.
 * Strings and argument arrays are all made before the first fork.
 */
#include "platform/session/run_as_user.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

using Account = UserAccount;

bool Fill(const struct passwd& pw, Account* account) {
    account->uid = pw.pw_uid;
    account->gid = pw.pw_gid;
    account->name = pw.pw_name;
    account->home = pw.pw_dir ? pw.pw_dir : "/";
    account->shell = pw.pw_shell && *pw.pw_shell ? pw.pw_shell : "/bin/sh";
    int count = 64;
    account->groups.resize(static_cast<size_t>(count));
    // When 64 places are too few, the call fails but stores the number needed in count, and the
    // second call gets that many. The last resize cuts the list to the groups really found.
    if (getgrouplist(pw.pw_name, pw.pw_gid, account->groups.data(), &count) < 0) {
        account->groups.resize(static_cast<size_t>(count));
        getgrouplist(pw.pw_name, pw.pw_gid, account->groups.data(), &count);
    }
    account->groups.resize(static_cast<size_t>(count));
    return true;
}

bool LookUp(uid_t uid, Account* account) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    // An unknown uid is no error to getpwuid_r: it returns 0 and leaves found null, so both are
    // checked. The strings in pw lie in buffer, so Fill has to run while that exists.
    if (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
    return Fill(pw, account);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Of the caller's own environment only the two language variables are passed on; the rest comes
// from the account and the session.
std::vector<std::string> UserEnvironment(const LoginSession& session, const Account& account, std::string* path) {
    *path = "/usr/local/bin:/usr/bin:/bin";
    std::vector<std::string> env = {"HOME=" + account.home, "USER=" + account.name, "LOGNAME=" + account.name,
                                    "SHELL=" + account.shell, "PATH=" + *path, "XDG_SESSION_ID=" + session.id};
    const std::string runtime = "/run/user/" + std::to_string(account.uid);
    // The folder exists while the user has a login session, /run/user/1000 for uid 1000. Without
    // it the runtime and bus variables are left out, as they would point at nothing.
    if (IsFolder(runtime)) {
        env.push_back("XDG_RUNTIME_DIR=" + runtime);
        env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus");
    }
    if (!session.display.empty()) env.push_back("DISPLAY=" + session.display);
    for (const char* kept : {"LANG", "LC_ALL"})
        if (const char* value = std::getenv(kept)) env.push_back(std::string(kept) + "=" + value);
    return env;
}

// The program's file as the user's PATH finds it.
std::string Resolve(const std::string& program, const std::string& path) {
    if (program.find('/') != std::string::npos) return program;
    size_t begin = 0;
    for (;;) {
        const size_t end = path.find(':', begin);
        // In the last folder end is npos, and the length then reaches to the end of the path. For
        // "notify-send" the candidates are /usr/local/bin/notify-send, then the one in /usr/bin,
        // then the one in /bin.
        const std::string candidate = path.substr(begin, end - begin) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) return program;
        begin = end + 1;
    }
}

void WriteErrno(int fd, int value) { (void)!write(fd, &value, sizeof value); }

}  // namespace

bool FindUserAccount(const std::string& name, UserAccount* account) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (name.empty() || getpwnam_r(name.c_str(), &pw, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
    return Fill(pw, account);
}

int BecomeUser(const UserAccount& account) {
    // A process that already is the user changes nothing, its groups included, and needs no rights
    // for it.
    if (geteuid() == account.uid && getuid() == account.uid) return 0;
    if (geteuid() != 0) return EPERM;
    // The user id goes last: once it is given up, the process may no longer set its groups or
    // group id. Setting the real, effective and saved ids together leaves no way back to root.
    if (setgroups(account.groups.size(), account.groups.data()) != 0 ||
        setresgid(account.gid, account.gid, account.gid) != 0 ||
        setresuid(account.uid, account.uid, account.uid) != 0)
        return errno;
    return 0;
}

std::vector<std::string> SessionUserEnvironment(const LoginSession& session, const UserAccount& account) {
    std::string path;
    return UserEnvironment(session, account, &path);
}

int StartForSessionUser(const LoginSession& session, const std::vector<std::string>& argv, pid_t* pid,
                        int* outputFd) {
    if (pid) *pid = 0;
    if (outputFd) *outputFd = -1;
    if (argv.empty() || argv[0].empty()) return EINVAL;
    const bool root = geteuid() == 0;
    if (!root && session.uid != geteuid()) return EPERM;
    Account account;
    if (!LookUp(session.uid, &account)) return ESRCH;

    // Everything the child needs is made here: after fork it may only make system calls.
    std::string userPath;
    const std::vector<std::string> env = UserEnvironment(session, account, &userPath);
    const std::string file = Resolve(argv[0], userPath);
    std::vector<char*> args, envp;
    // The arrays only point into argv and env, so both must stay alive and unchanged until the
    // fork, which gives the child its own copy.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    // idPipe carries the program's process id or a negative errno, errorPipe the errno of a failed
    // identity change or exec, outPipe the program's standard output if the caller wants it.
    int idPipe[2], errorPipe[2], outPipe[2] = {-1, -1};
    if (pipe2(idPipe, O_CLOEXEC) != 0) return errno;
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        close(idPipe[0]);
        close(idPipe[1]);
        return errno;
    }
    if (outputFd && pipe2(outPipe, O_CLOEXEC) != 0) outPipe[0] = outPipe[1] = -1;

    const pid_t first = fork();
    if (first == 0) {
        // The first child starts the program and ends, so the program is nobody's child to collect.
        setsid();
        // Forked after setsid, the program belongs to the new session without leading it, so
        // opening a terminal cannot give it a controlling one.
        const pid_t program = fork();
        if (program == 0) {
            sigset_t none;
            sigemptyset(&none);
            // Blocked and ignored signals survive an exec, so both are reset, or the program would
            // inherit the caller's choices. The refusals for SIGKILL and SIGSTOP do no harm.
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
            const int devNull = open("/dev/null", O_RDWR);
            // The copies dup2 makes do not carry close-on-exec, so these three stay open in the
            // program while the originals close.
            dup2(devNull, STDIN_FILENO);
            dup2(outPipe[1] >= 0 ? outPipe[1] : devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            // Nothing of the caller's reaches the program; the error pipe closes with the exec.
            close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            if (root) {
                if (const int failed = BecomeUser(account); failed != 0) {
                    WriteErrno(errorPipe[1], failed);
                    _exit(127);
                }
            }
            execve(file.c_str(), args.data(), envp.data());
            WriteErrno(errorPipe[1], errno);
            _exit(127);
        }
        const int started = program > 0 ? program : -errno;
        (void)!write(idPipe[1], &started, sizeof started);
        _exit(0);
    }
    // The caller's copies of the write ends must go, or the reads below would never see the end of
    // the pipes.
    close(idPipe[1]);
    close(errorPipe[1]);
    if (outPipe[1] >= 0) close(outPipe[1]);
    if (first < 0) {
        const int failed = errno;
        close(idPipe[0]);
        close(errorPipe[0]);
        if (outPipe[0] >= 0) close(outPipe[0]);
        return failed;
    }
    int started = 0;
    ssize_t got;
    do got = read(idPipe[0], &started, sizeof started);
    while (got < 0 && errno == EINTR);
    close(idPipe[0]);
    int status;
    // Collects the first child, which exits right after its report, so that no zombie stays
    // behind.
    while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    int failure = 0;
    // The first child ended without reporting an id, so whether a program started is unknown.
    if (got != sizeof started) {
        failure = ECHILD;
    } else if (started < 0) {
        failure = -started;
    } else {
        // Closed without a word when the program's exec went through.
        int childErrno = 0;
        // Blocks until the exec closes the pipe or an errno arrives, so a return of 0 means that
        // the program's file was really executed, not merely that the fork worked.
        do got = read(errorPipe[0], &childErrno, sizeof childErrno);
        while (got < 0 && errno == EINTR);
        if (got == sizeof childErrno) failure = childErrno;
    }
    close(errorPipe[0]);
    if (failure) {
        if (outPipe[0] >= 0) close(outPipe[0]);
        return failure;
    }
    if (pid) *pid = started;
    if (outputFd) *outputFd = outPipe[0];
    return 0;
}

}  // namespace platform
