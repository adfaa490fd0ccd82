// A print server of a test's own: cupsd with its configuration, spool and log folders below one
// folder, listening on a free port of the loopback address, so that a test sees exactly what a
// program hands to CUPS, and a printer comes and goes without the system's scheduler.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/common/tests/tool_output.h"
#include "platform/testing/test_env.h"

namespace kx::testing {

inline int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// The scheduler below `folder` (ending in "/"), its filters and backends in `serverBin`; Start
// runs it, the destructor ends it.
class TCupsScheduler {
 public:
  explicit TCupsScheduler(std::string folder, std::string serverBin = "/usr/lib/cups")
      : folder_(std::move(folder)), serverBin_(std::move(serverBin)), port_(FreeLoopbackPort()) {
    for (const char* sub : {"etc", "spool/tmp", "cache", "state", "log"})
      std::filesystem::create_directories(folder_ + sub);
  }
  ~TCupsScheduler() {
    if (!cupsd_ || !cupsd_->started()) return;
    cupsd_->Kill(SIGTERM);
    const pid_t pid = cupsd_->pid();
    if (platform::testing::WaitFor([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, std::chrono::seconds(15)))
      cupsd_->Collected();  // nothing left for its destructor to end
    // else its destructor kills and collects it
  }
  TCupsScheduler(const TCupsScheduler&) = delete;
  TCupsScheduler& operator=(const TCupsScheduler&) = delete;

  int port() const { return port_; }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string serverBin() const { return serverBin_; }
  std::string serverRoot() const { return folder_ + "etc"; }
  std::string Log() const {
    std::ifstream in(folder_ + "log/error_log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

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
        << "ServerRoot " << serverRoot() << "\nServerBin " << serverBin_ << "\nDataDir /usr/share/cups\n"
        << "RequestRoot " << folder_ << "spool\nTempDir " << folder_ << "spool/tmp\nCacheDir " << folder_
        << "cache\nStateDir " << folder_ << "state\nErrorLog " << folder_ << "log/error_log\nAccessLog "
        << folder_ << "log/access_log\nPageLog " << folder_ << "log/page_log\nSandboxing Relaxed\n"
        << (geteuid() == 0 ? "User lp\nGroup lp\n" : "") << files;
    cupsd_ = std::make_unique<platform::testing::Child>(std::vector<std::string>{
        "/usr/sbin/cupsd", "-f", "-c", folder_ + "etc/cupsd.conf", "-s", folder_ + "etc/cups-files.conf"});
    return cupsd_->started() &&
           platform::testing::WaitFor(
               [&] { return Lpstat("-r").find("is running") != std::string::npos; }, std::chrono::seconds(30));
  }
  // Waits for every job to be done.
  bool Idle() const {
    return platform::testing::WaitFor([&] { return Lpstat("-o").empty(); }, std::chrono::seconds(60));
  }

 protected:
  // lpstat's answer in English whatever the test's locale: CUPS takes its language from
  // LC_MESSAGES even where LC_ALL is C.
  std::string Lpstat(const std::string& options) const {
    return ToolOutput("LC_ALL=C LC_MESSAGES=C LANG=C lpstat -h " + server() + " " + options + " 2>&1");
  }

  std::string folder_;

 private:
  std::string serverBin_;
  int port_;
  std::unique_ptr<platform::testing::Child> cupsd_;
};

// The scheduler below folder/cups/, running once made, with the system's filters and raw queues
// that write each job to a file. CUPS_SERVER points the test's process at it while it lives.
class TPrivateCups : public TCupsScheduler {
 public:
  explicit TPrivateCups(const std::string& folder) : TCupsScheduler(folder + "/cups/") {
    namespace fs = std::filesystem;
    fs::create_directories(folder_ + "out");
    // The backend runs as the server's user: the job files' folder is open to it.
    for (std::string path = folder_ + "out"; path.size() > 1; path = fs::path(path).parent_path().string()) {
      fs::permissions(path, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
      if (path == folder) break;
    }
    fs::permissions(folder_ + "out", fs::perms::all);
    running_ = Start("LogLevel warn\n", "FileDevice Yes\n");
    server_ = std::make_unique<platform::testing::ScopedEnv>("CUPS_SERVER", server());
  }

  bool Running() const { return running_; }
  std::string Server() const { return server(); }
  // A queue that takes PDF and writes each job, as CUPS's pdftopdf leaves it, to the file it
  // returns.
  std::string AddFileQueue(const std::string& name) {
    const std::string out = folder_ + "out/" + name + ".out";
    const std::string ppd = folder_ + name + ".ppd";
    std::ofstream(ppd) << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                       << "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"PDFFILE.PPD\"\n"
                       << "*Manufacturer: \"Test\"\n*Product: \"(PDF file)\"\n*ModelName: \"PDF file\"\n"
                       << "*ShortNickName: \"PDF file\"\n*NickName: \"PDF file\"\n*PSVersion: \"(3010.000) 0\"\n"
                       << "*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
                       << "*cupsFilter: \"application/vnd.cups-pdf 0 -\"\n"
                       << "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
                       << "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
                       << "*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n"
                       << "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n"
                       << "*OpenUI *Resolution: PickOne\n*DefaultResolution: 300dpi\n"
                       << "*Resolution 300dpi: \"<</HWResolution[300 300]>>setpagedevice\"\n*CloseUI: *Resolution\n";
    ToolOutput("/usr/sbin/lpadmin -h " + server() + " -p " + name + " -E -v file://" + out + " -P " + ppd + " 2>&1");
    return out;
  }

 private:
  bool running_ = false;
  std::unique_ptr<platform::testing::ScopedEnv> server_;
};

}  // namespace kx::testing
