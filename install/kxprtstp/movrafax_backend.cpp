// movrafax: the fax printer's CUPS backend. It takes the job stream of the raster filter and
// hands it to the print-job converter as the user who printed: the stream becomes a spool file
// in that user's Spool folder, written as that user, and prnbridge32 runs as that user in the
// environment of the user's login session, so the main program opens in front of that user.
//
// CUPS runs a backend as root when only its owner may run it (mode 0700); the installed
// backend is. Run as another user (a private CUPS of a test), it converts that user's jobs only.
#include <cups/backend.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/common/paths.h"
#include "install/kxprtstp/job_user_check.h"
#include "platform/binder/binder.h"
#include "platform/session/run_as_user.h"
#include "platform/session/sessions.h"

namespace {

// Test and install settings that CUPS's SetEnv gives the backend, passed on to the converter.
constexpr const char* kPassedOn[] = {"KX_REGISTRY_FILE", "KX_NAMESPACE", "KX_PROGRAM_DIR", "XDG_RUNTIME_DIR"};

std::string OriginHost(int jobId, const std::string& user) {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 10000, nullptr);
    if (!http) return "(the scheduler cannot be asked)";
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[256];
    std::snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "job-originating-host-name");
    ipp_t* response = cupsDoRequest(http, request, "/");
    std::string host = "(unknown)";
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-originating-host-name", IPP_TAG_ZERO))
        if (const char* text = ippGetString(a, 0, nullptr)) host = text;
    ippDelete(response);
    httpClose(http);
    return host;
}

platform::LoginSession SessionOf(const platform::UserAccount& account) {
    const std::vector<platform::LoginSession> sessions = platform::ListLoginSessions();
    const platform::LoginSession* best = nullptr;
    for (const platform::LoginSession& s : sessions) {
        if (s.uid != account.uid || s.remote) continue;
        if (!best || (s.active && !best->active) || (!s.display.empty() && best->display.empty())) best = &s;
    }
    if (best) return *best;
    platform::LoginSession none;
    none.uid = account.uid;
    none.user = account.name;
    return none;
}

// In the child, as the user: the spool file, then the converter. Never returns.
[[noreturn]] void ConvertAsUser(const platform::UserAccount& account, int input, const std::string& title) {
    if (const int failed = platform::BecomeUser(account); failed != 0) {
        std::fprintf(stderr, "ERROR: cannot run as %s: %s\n", account.name.c_str(), std::strerror(failed));
        _exit(CUPS_BACKEND_CANCEL);
    }
    std::vector<std::string> env = platform::SessionUserEnvironment(SessionOf(account), account);
    for (const char* name : kPassedOn)
        if (const char* value = std::getenv(name)) {
            std::erase_if(env, [name](const std::string& e) { return e.starts_with(std::string(name) + "="); });
            env.push_back(std::string(name) + "=" + value);
        }
    clearenv();
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    kx::InitSuitePaths();
    kx::UseSuiteDataAccess();
    const std::string spoolFolder = kx::DataPath + "Spool/";
    std::error_code ignored;
    std::filesystem::create_directories(spoolFolder, ignored);
    std::string spool = spoolFolder + "printjob-XXXXXX.spl";
    const int out = mkostemps(spool.data(), 4, O_CLOEXEC);
    if (out < 0) {
        std::fprintf(stderr, "ERROR: cannot create a spool file in %s: %s\n", spoolFolder.c_str(), std::strerror(errno));
        _exit(CUPS_BACKEND_CANCEL);
    }
    char buffer[65536];
    for (ssize_t got; (got = read(input, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 || write(out, buffer, static_cast<size_t>(got)) != got) {
            std::fprintf(stderr, "ERROR: cannot spool the job to %s: %s\n", spool.c_str(), std::strerror(errno));
            unlink(spool.c_str());
            _exit(CUPS_BACKEND_CANCEL);
        }
    }
    if (fsync(out) != 0 || close(out) != 0) {
        std::fprintf(stderr, "ERROR: cannot spool the job to %s: %s\n", spool.c_str(), std::strerror(errno));
        unlink(spool.c_str());
        _exit(CUPS_BACKEND_CANCEL);
    }
    close(input);
    const std::string converter = platform::ProgramFolder() + "/prnbridge32";
    std::fprintf(stderr, "INFO: converting the job of %s as %s\n", account.name.c_str(), spool.c_str());
    std::fflush(stderr);
    execl(converter.c_str(), converter.c_str(), spool.c_str(), title.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "ERROR: cannot run %s: %s; the job stays in %s\n", converter.c_str(), std::strerror(errno),
                 spool.c_str());
    _exit(CUPS_BACKEND_CANCEL);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        std::printf("direct movrafax:/ \"MovraFax\" \"MovraFax fax printer\"\n");
        return CUPS_BACKEND_OK;
    }
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return CUPS_BACKEND_FAILED;
    }
    const int jobId = std::atoi(argv[1]);
    const std::string user = argv[2];
    const std::string title = argv[3];
    platform::UserAccount account;
    const std::string refused = kxprtstp::CheckJobUser(user, OriginHost(jobId, user), &account);
    if (!refused.empty()) {
        std::fprintf(stderr, "ERROR: %s\n", refused.c_str());
        return CUPS_BACKEND_CANCEL;
    }
    if (geteuid() != 0 && geteuid() != account.uid) {
        std::fprintf(stderr, "ERROR: the fax printer's backend cannot run jobs as %s (install it with mode 0700)\n",
                     user.c_str());
        return CUPS_BACKEND_CANCEL;
    }
    // The job's file (or its stream) is opened here, before the drop to the user.
    const int input = argc == 7 ? open(argv[6], O_RDONLY | O_CLOEXEC) : dup(0);
    if (input < 0) {
        std::fprintf(stderr, "ERROR: cannot read the job: %s\n", std::strerror(errno));
        return CUPS_BACKEND_FAILED;
    }
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "ERROR: cannot start the converter: %s\n", std::strerror(errno));
        return CUPS_BACKEND_FAILED;
    }
    if (child == 0) {
        const int flags = fcntl(input, F_GETFD);
        fcntl(input, F_SETFD, flags & ~FD_CLOEXEC);
        ConvertAsUser(account, input, title);
    }
    close(input);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return CUPS_BACKEND_OK;
    if (WIFEXITED(status) && WEXITSTATUS(status) == CUPS_BACKEND_CANCEL) return CUPS_BACKEND_CANCEL;
    std::fprintf(stderr, "ERROR: the fax document could not be made or handed to the main program (exit %d)\n",
                 WIFEXITED(status) ? static_cast<int8_t>(WEXITSTATUS(status)) : -WTERMSIG(status));
    return CUPS_BACKEND_CANCEL;
}
