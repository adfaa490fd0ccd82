// What the installer's tests share: files read and written, running a tool with its output, and a
// CUPS scheduler of a test's own (its configuration, spool and server bin folders below one folder, a free port of the
// loopback address), so that a fax printer comes and goes without the system's scheduler.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/run_command.h"
#include "platform/testing/test_env.h"

namespace kxinstall::testing {

struct TCommand {
    int code;
    std::string out;  // the standard output, then the standard error
};

inline TCommand Exec(const std::vector<std::string>& argv, int limitMs = 240000) {
    platform::CommandOutput output;
    const int code = platform::RunCommand(argv, &output, limitMs);
    return {code, output.out + output.err};
}

inline std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes `text` as the file, making the folders above it.
inline void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline int FreeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

// The scheduler below `folder` (ending in "/"). Made, its server bin folder holds the system's
// filters and CUPS's own programs, for a test to add its links; Start runs it.
class TPrivateCups {
public:
    explicit TPrivateCups(std::string folder) : folder_(std::move(folder)), port_(FreeLoopbackPort()) {
        namespace fs = std::filesystem;
        for (const char* sub : {"etc", "spool/tmp", "cache", "state", "log", "serverbin/filter", "serverbin/backend"})
            fs::create_directories(folder_ + sub);
        for (const char* sub : {"daemon", "notifier", "cgi-bin", "monitor"})
            if (fs::exists(std::string("/usr/lib/cups/") + sub))
                fs::create_directory_symlink(std::string("/usr/lib/cups/") + sub, serverBin() + "/" + sub);
        for (const auto& entry : fs::directory_iterator("/usr/lib/cups/filter"))
            fs::create_symlink(entry.path(), serverBin() + "/filter/" + entry.path().filename().string());
    }
    ~TPrivateCups() {
        if (!cupsd_ || !cupsd_->started()) return;
        cupsd_->Kill(SIGTERM);
        const pid_t pid = cupsd_->pid();
        if (platform::testing::WaitFor([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, std::chrono::seconds(15)))
            cupsd_->Collected();  // nothing left for its destructor to end
        // else its destructor kills and collects it
    }
    TPrivateCups(const TPrivateCups&) = delete;
    TPrivateCups& operator=(const TPrivateCups&) = delete;

    int port() const { return port_; }
    std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string serverBin() const { return folder_ + "serverbin"; }
    std::string serverRoot() const { return folder_ + "etc"; }
    std::string Log() const { return Read(folder_ + "log/error_log"); }

    // Writes the configuration (`conf` and `files` lines added to cupsd.conf and cups-files.conf)
    // and starts cupsd; true once it answers. Run as root it runs its filters as lp.
    bool Start(const std::string& conf = {}, const std::string& files = {}) {
        std::ofstream(folder_ + "etc/cupsd.conf")
            << "Listen " << server() << "\nBrowsing No\nBrowseLocalProtocols none\nDefaultAuthType None\n"
            << "DefaultEncryption Never\nWebInterface No\nDefaultPolicy open\n" << conf
            << "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
            << "<Policy open>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
            << "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
            << "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        std::ofstream(folder_ + "etc/cups-files.conf")
            << "ServerRoot " << serverRoot() << "\nServerBin " << serverBin() << "\nDataDir /usr/share/cups\n"
            << "RequestRoot " << folder_ << "spool\nTempDir " << folder_ << "spool/tmp\nCacheDir " << folder_
            << "cache\nStateDir " << folder_ << "state\nErrorLog " << folder_ << "log/error_log\nAccessLog "
            << folder_ << "log/access_log\nPageLog " << folder_ << "log/page_log\nSandboxing Relaxed\n"
            << (geteuid() == 0 ? "User lp\nGroup lp\n" : "") << files;
        cupsd_ = std::make_unique<platform::testing::Child>(std::vector<std::string>{
            "/usr/sbin/cupsd", "-f", "-c", folder_ + "etc/cupsd.conf", "-s", folder_ + "etc/cups-files.conf"});
        // The answer in the C locale, whatever the test's.
        return cupsd_->started() && platform::testing::WaitFor(
                                        [&] {
                                            return Exec({"env", "LC_ALL=C", "CUPS_SERVER=" + server(), "lpstat", "-r"}, 5000)
                                                       .out.find("is running") != std::string::npos;
                                        },
                                        std::chrono::seconds(30));
    }

private:
    std::string folder_;
    int port_;
    std::unique_ptr<platform::testing::Child> cupsd_;
};

}  // namespace kxinstall::testing
