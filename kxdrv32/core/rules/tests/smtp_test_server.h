// A small SMTP server of the tests' own (smtp_server.py) on the loopback address: each message it
// takes is kept with its headers and decoded attachments for the test to read back.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/testing/test_env.h"

namespace kxtest {

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Started on a free port; "accept" takes every message, "refuse-login" refuses every login;
// ",starttls" offers STARTTLS. It ends itself after 60 s without a connection and is killed with
// the object.
class SmtpServer {
 public:
  explicit SmtpServer(const std::string& mode)
      : dir_(std::filesystem::temp_directory_path() / ("kx-smtp-" + std::to_string(::getpid()) + "-" + mode)) {
    namespace fs = std::filesystem;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    child_ = std::make_unique<platform::testing::Child>(std::vector<std::string>{
        "/usr/bin/python3", std::string(KX_SOURCE_DIR) + "/kxdrv32/core/rules/tests/smtp_server.py",
        (dir_ / "port").string(), dir_.string(), mode});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(dir_ / "port") && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    port_ = std::atoi(FileBytes(dir_ / "port").c_str());
  }
  ~SmtpServer() { std::filesystem::remove_all(dir_); }
  int port() const { return port_; }
  // The command words it read, each as "plain WORD" or "tls WORD", one a line.
  std::string Transcript() const { return FileBytes(dir_ / "transcript"); }
  // The decoded credentials of the logins, one line each (PLAIN: blanks for its zero bytes).
  std::string Credentials() const { return FileBytes(dir_ / "auth"); }
  // Message n (from 1): ".headers", ".names", ".att0", ...
  std::filesystem::path Message(int n, const char* suffix) const { return dir_ / (std::to_string(n) + suffix); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<platform::testing::Child> child_;
  int port_ = 0;
};

}  // namespace kxtest
