// A print server of a test's own: cupsd with its own configuration folder, listening on a free
// port of the loopback address, and raw queues that write each job to a file, so that a test sees
// exactly what a program handed to CUPS. CUPS_SERVER points the test's process at it.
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

#include "client/common/tests/tool_output.h"
#include "platform/testing/test_env.h"

namespace kx::testing {

class TPrivateCups {
 public:
  explicit TPrivateCups(const std::string& folder) : root_(folder + "/cups/") {
    namespace fs = std::filesystem;
    for (const char* sub : {"etc", "spool/tmp", "cache", "state", "log", "out"}) fs::create_directories(root_ + sub);
    // The backend runs as the server's user: the job files' folder is open to it.
    for (std::string path = root_ + "out"; path.size() > 1; path = fs::path(path).parent_path().string()) {
      fs::permissions(path, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
      if (path == folder) break;
    }
    fs::permissions(root_ + "out", fs::perms::all);
    port_ = FreePort();
    std::ofstream(root_ + "etc/cupsd.conf")
        << "Listen 127.0.0.1:" << port_ << "\nLogLevel warn\nBrowsing No\nBrowseLocalProtocols none\n"
        << "DefaultAuthType None\nDefaultEncryption Never\nWebInterface No\nDefaultPolicy open\n"
        << "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
        << "<Policy open>\n  JobPrivateAccess all\n  JobPrivateValues none\n  <Limit All>\n    Order deny,allow\n"
        << "  </Limit>\n</Policy>\n";
    std::ofstream files(root_ + "etc/cups-files.conf");
    files << "ServerRoot " << root_ << "etc\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nRequestRoot " << root_
          << "spool\nTempDir " << root_ << "spool/tmp\nCacheDir " << root_ << "cache\nStateDir " << root_
          << "state\nErrorLog " << root_ << "log/error_log\nAccessLog " << root_ << "log/access_log\nPageLog "
          << root_ << "log/page_log\nFileDevice Yes\nSandboxing Relaxed\n";
    if (geteuid() == 0) files << "User lp\nGroup lp\n";
    files.close();
    cupsd_ = std::make_unique<platform::testing::Child>(std::vector<std::string>{
        "/usr/sbin/cupsd", "-f", "-c", root_ + "etc/cupsd.conf", "-s", root_ + "etc/cups-files.conf"});
    server_ = std::make_unique<platform::testing::ScopedEnv>("CUPS_SERVER", Server());
    running_ = platform::testing::WaitFor(
        [&] { return ToolOutput("lpstat -h " + Server() + " -r 2>&1").find("is running") != std::string::npos; },
        std::chrono::seconds(30));
  }
  ~TPrivateCups() {
    server_.reset();
    if (cupsd_ && cupsd_->started()) {
      cupsd_->Kill(SIGTERM);
      if (platform::testing::WaitFor([&] { return waitpid(cupsd_->pid(), nullptr, WNOHANG) == cupsd_->pid(); },
                                     std::chrono::seconds(15)))
        cupsd_.release();
    }
  }

  bool Running() const { return running_; }
  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }
  // A queue that takes PDF and writes each job, as CUPS's pdftopdf leaves it, to the file it
  // returns.
  std::string AddFileQueue(const std::string& name) {
    const std::string out = root_ + "out/" + name + ".out";
    const std::string ppd = root_ + name + ".ppd";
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
    ToolOutput("/usr/sbin/lpadmin -h " + Server() + " -p " + name + " -E -v file://" + out + " -P " + ppd + " 2>&1");
    return out;
  }
  std::string Log() const {
    std::ifstream in(root_ + "log/error_log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Waits for every job to be done.
  bool Idle() const {
    return platform::testing::WaitFor(
        [&] { return ToolOutput("lpstat -h " + Server() + " -o 2>&1").empty(); }, std::chrono::seconds(60));
  }

 private:
  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    close(fd);
    return port;
  }

  std::string root_;
  int port_ = 0;
  bool running_ = false;
  std::unique_ptr<platform::testing::Child> cupsd_;
  std::unique_ptr<platform::testing::ScopedEnv> server_;
};

}  // namespace kx::testing
