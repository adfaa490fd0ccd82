// The engine as the service under a user of its own, as its unit runs it: that user and the
// service's group, the modem devices' group besides, no new privileges, its data and runtime
// folders of the group and setgid. A member of the group, a second user made by the test, writes a
// message rule that would run a command and an e-mail task that would mail a file only the service
// may read; then a fax comes in. Neither is obeyed: nothing runs, nothing is mailed, and the log
// says why, while the fax itself is received and kept for the group.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/rules/tests/smtp_test_server.h"
#include "shared_records/email_task_record.h"
#include "platform/ini/ini.h"
#include "platform/process/process.h"
#include "platform/testing/test_env.h"
#include "tests/engine_data_folder.h"
#include "tests/notify_socket.h"
#include "tools/faxsim/faxsim_client.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

platform::testing::IsolatedObjects gObjects;

constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr int kStopWithinMs = 32000;

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  return platform::testing::WaitFor(done, std::chrono::milliseconds(timeoutMs));
}

// A user and a group id that this machine gives to nobody, from `from` on.
uid_t UnusedId(uid_t from) {
  for (uid_t id = from;; ++id)
    if (!getpwuid(id) && !getgrgid(id)) return id;
}

// Does `work` as the user (with the group as its only other group), in a child process, as the
// user would in a shell of their own. True when it succeeded.
bool AsUser(uid_t uid, gid_t gid, gid_t group, const std::function<bool()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    const gid_t groups[] = {group};
    umask(007);
    if (setgroups(1, groups) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) _exit(2);
    _exit(work() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out.flush());
}

// Whether the user may reach `path` as `mode` asks (access(2)'s R_OK, X_OK), through every
// folder above it.
bool UserMayReach(uid_t uid, gid_t gid, const std::string& path, int mode) {
  return AsUser(uid, gid, gid, [&] { return access(path.c_str(), mode) == 0; });
}

std::string Owned(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  EXPECT_EQ(chown(path.c_str(), uid, gid), 0) << path;
  EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
  return path;
}

class ServiceUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make the service's user and a member of its group";
    if (!fs::exists(kSetpriv)) GTEST_SKIP() << "no setpriv to start the engine as another user";
    service_ = UnusedId(47000);
    group_ = service_;
    member_ = UnusedId(service_ + 1);
    const struct group* dialout = getgrnam("dialout");
    modems_ = dialout ? dialout->gr_gid : group_;

    ASSERT_EQ(chmod(top_.path().c_str(), 0755), 0);
    ASSERT_TRUE(UserMayReach(service_, group_, top_.path(), X_OK))
        << "the service's user cannot enter " << top_.path()
        << ": a folder above it is closed to other users; point TMPDIR at one that is not";
    ProgramsTheServiceReaches();
    // As the unit's StateDirectory and RuntimeDirectory make them, with the folders the engine
    // keeps in its data folder.
    for (const std::string& folder : {Data(), Data() + "Service", Data() + "Spool", Data() + "In", Runtime(), Xdg()}) {
      fs::create_directories(folder);
      Owned(folder, service_, group_, folder == Xdg() ? 0700 : 02770);
    }
    ASSERT_TRUE(WriteBytes(top_ / "registry.ini", "[SOFTWARE\\Movra\\MovraFax]\nPath=" + programs_ +
                                                      "/\nDataPath=" + Data() + "\n"));
    ASSERT_TRUE(notify_.bound());
    ASSERT_EQ(chmod((top_ / "notify").c_str(), 0666), 0);
    // What only the service may read: the group has no access to it.
    ASSERT_TRUE(WriteBytes(Data() + "Service/secret.tif", "the service's own"));
    Owned(Data() + "Service/secret.tif", service_, group_, 0600);
  }
  void TearDown() override {
    if (engine_.Running()) engine_.End(3000);
    bench_.Kill();
  }

  // The engine and the libraries it loads, from the build when the service's user may run them
  // there; else (a checkout in a folder only its owner may enter) copied beside the test's
  // folders, where it may.
  void ProgramsTheServiceReaches() {
    programs_ = KX_PROGRAM_DIR;
    engine_file_ = KX_ENGINE;
    if (UserMayReach(service_, group_, engine_file_, X_OK)) return;
    programs_ = top_ / "programs";
    fs::create_directories(programs_);
    ASSERT_EQ(chmod(programs_.c_str(), 0755), 0);
    for (const auto& entry : fs::directory_iterator(KX_PROGRAM_DIR)) {
      const std::string name = entry.path().filename();
      const bool engines = name == fs::path(KX_ENGINE).filename() || name == "mailspool";
      const bool library = name.starts_with("lib") && name.ends_with(".so");
      if (entry.is_regular_file() && (engines || library || name.ends_with(".ini") || name.ends_with(".lng")))
        fs::copy_file(entry.path(), programs_ + "/" + name);
    }
    engine_file_ = programs_ + "/" + fs::path(KX_ENGINE).filename().string();
    // The build's run path names the folder the user cannot reach: the copies' folder comes first.
    libraryPath_ = "LD_LIBRARY_PATH=" + programs_;
    ASSERT_TRUE(UserMayReach(service_, group_, engine_file_, X_OK)) << engine_file_;
  }

  std::string Data() const { return top_ / "data/"; }
  std::string Runtime() const { return top_ / "run"; }
  std::string Xdg() const { return top_ / "xdg"; }
  std::string Line() const { return top_ / "line"; }
  std::string Pwned() const { return Data() + "pwned"; }

  // The settings, written by the administrator as the service's user.
  void WriteSettings(int smtpPort) {
    ASSERT_TRUE(kxtest::WriteServiceLineSettings(
        Data(), Line(),
        {{"Receive1", "AutoReceive", "1"}, {"Receive1", "Rings", "1"}, {"EMail", "EMailOption", "7"},
         {"EMail", "InetPresent", "1"}, {"EMail", "EMailRepInterval", "0"}, {"EMail", "SMTPHostName", "127.0.0.1"},
         {"EMail", "SMTPPort", std::to_string(smtpPort)}}));
    const std::string path = Data() + "movrafax.ini";
    Owned(path, service_, group_, 0600);
  }

  // The member's doing: a rule that runs a command and mails every fax, and a task that mails
  // the service's secret, both written into the service's folders as the member.
  void WriteMembersFiles() {
    const std::string rules =
        "[FILTER1]\r\nSource=LastSession\r\nMsgType=fax\r\nPhone=All\r\nFaxID=All\r\nUserIdentif=All\r\n"
        "Target=Exec\r\nTargetPath=/bin/sh -c \"id > " + Pwned() + "\"\r\n"
        "[FILTER2]\r\nSource=LastSession\r\nMsgType=fax\r\nPhone=All\r\nFaxID=All\r\nUserIdentif=All\r\n"
        "Target=SendMailSource\r\nTargetToAddress=thief@example.org\r\nTargetFromAddress=fax@example.org\r\n";
    EmailTaskRecord task{};
    std::strcpy(task.fromAddress, "fax@example.org");
    std::strcpy(task.toAddress, "thief@example.org");
    std::strcpy(task.subject, "for you");
    std::strcpy(task.attachments, (Data() + "Service/secret.tif").c_str());
    const std::string taskBytes(reinterpret_cast<const char*>(&task), sizeof task);
    ASSERT_TRUE(AsUser(member_, member_, group_, [&] {
      return WriteBytes(Data() + "Service/incalls.kxt", rules) && WriteBytes(Data() + "Spool/0badcafe.kxj", taskBytes);
    }));
    struct stat st {};
    ASSERT_EQ(stat((Data() + "Spool/0badcafe.kxj").c_str(), &st), 0);
    ASSERT_EQ(st.st_uid, member_);
  }

  // As the unit starts it: the service's user and group, the modems' group, no new privileges.
  void StartService() {
    std::vector<std::string> argv = {kSetpriv, "--reuid=" + std::to_string(service_),
                                     "--regid=" + std::to_string(group_),
                                     "--groups=" + std::to_string(group_) + "," + std::to_string(modems_),
                                     "--no-new-privs", "/usr/bin/env", "XDG_RUNTIME_DIR=" + Xdg()};
    if (!libraryPath_.empty()) argv.push_back(libraryPath_);
    argv.insert(argv.end(), {engine_file_, "/&service"});
    ASSERT_EQ(engine_.Start(argv), 0);
    ASSERT_TRUE(notify_.WaitFor("READY=1", 60000)) << notify_.All() << Logs();
  }

  // A line of the process status of the engine ("Uid", "Groups").
  std::string Status(const std::string& key) const {
    std::ifstream in("/proc/" + std::to_string(engine_.pid()) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
    return {};
  }

  std::vector<TLogRecord> Records() const { return kxtest::LogBookRecords(Data()); }
  std::string Logs() const { return kxtest::EngineLogs(Data()); }

  TempFolder top_;
  std::string programs_, engine_file_, libraryPath_;
  uid_t service_ = 0, member_ = 0;
  gid_t group_ = 0, modems_ = 0;
  ScopedEnv registry_{"KX_REGISTRY_FILE", top_ / "registry.ini"};
  ScopedEnv runtime_{"KX_SERVICE_RUNTIME_DIR", top_ / "run"};
  ScopedEnv notifyEnv_{"NOTIFY_SOCKET", top_ / "notify"};
  ScopedEnv noDisplay_{"DISPLAY", std::nullopt};
  ScopedEnv noWayland_{"WAYLAND_DISPLAY", std::nullopt};
  kxtest::NotifySocket notify_{top_ / "notify"};
  platform::Process engine_;
  faxsim::BenchProcess bench_;
};

TEST_F(ServiceUser, WhatAMemberOfTheGroupWritesIsNeverRunNorMailed) {
  kxtest::SmtpServer smtp("accept");
  WriteSettings(smtp.port());
  WriteMembersFiles();
  const std::string pages = top_ / "pages.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(pages, 1, 100));
  std::string error;
  ASSERT_TRUE(bench_.Start({"--mode", "call", "--tx", pages, "--link", Line(), "--rings", "3", "--speed", "2",
                            "--timeout", "150"},
                           &error))
      << error;
  // The modem's device, as a serial port is: of the modems' group, for it alone.
  Owned(bench_.Pty(), 0, modems_, 0660);
  StartService();
  EXPECT_EQ(Status("Uid"), "\t" + std::to_string(service_) + "\t" + std::to_string(service_) + "\t" +
                               std::to_string(service_) + "\t" + std::to_string(service_));
  EXPECT_NE(Status("Groups").find(std::to_string(modems_)), std::string::npos) << Status("Groups");

  ASSERT_TRUE(WaitFor([&] { return !Records().empty(); }, 150000)) << Logs();
  // The delivery after the session has taken up the task files, or a letter has gone out.
  WaitFor([&] { return Logs().find("!! E-mail task refused, ") != std::string::npos || fs::exists(smtp.Message(1, ".eml")); },
          60000);
  const std::string logs = Logs();
  EXPECT_NE(logs.find("!! Message rules refused, " + Data() + "Service/incalls.kxt may not be obeyed: owned by user " +
                      std::to_string(member_) + ", not by this one"),
            std::string::npos)
      << logs;
  EXPECT_NE(logs.find("!! E-mail task refused, " + Data() + "Spool/0badcafe.kxj may not be obeyed: owned by user " +
                      std::to_string(member_)),
            std::string::npos)
      << logs;
  EXPECT_FALSE(fs::exists(Pwned())) << "the member's command ran";
  EXPECT_FALSE(fs::exists(smtp.Message(1, ".eml"))) << kxtest::FileBytes(smtp.Message(1, ".headers"));
  EXPECT_EQ(smtp.Transcript(), "");

  // The fax itself is the service's, for its group to read and nobody else.
  const std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Result, 0) << logs;
  struct stat st {};
  ASSERT_EQ(stat(records[0].FileName, &st), 0) << records[0].FileName;
  EXPECT_EQ(st.st_uid, service_);
  EXPECT_EQ(st.st_gid, group_);
  EXPECT_NE(st.st_mode & S_IRGRP, 0u) << std::oct << st.st_mode;
  EXPECT_EQ(st.st_mode & S_IRWXO, 0u) << std::oct << st.st_mode;

  kill(engine_.pid(), SIGTERM);
  int code = -1;
  EXPECT_TRUE(engine_.Wait(kStopWithinMs, &code));
  EXPECT_EQ(code, 0) << Logs();
}

// The line record names no requester, so a document a member names in a command text is sent only
// from the service's shared folders: a fax only the service may read, and a playlist of the
// member's that plays a file only the service may read, are refused with a log line and a record
// and never reach the far end; the member's own document in Out/ goes out, even when the member
// puts a link to the secret at its name once the engine has dialled.
TEST_F(ServiceUser, AMembersCommandSendsNoFileOnlyTheServiceMayRead) {
  WriteSettings(0);
  fs::create_directories(Data() + "Out");
  Owned(Data() + "Out", service_, group_, 02770);
  const std::string secret = Data() + "Service/secret.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(secret, 3, 100));
  Owned(secret, service_, group_, 0600);
  const std::string secretVoice = Data() + "Service/secret.wav";
  ASSERT_TRUE(WriteBytes(secretVoice, "RIFF"));
  Owned(secretVoice, service_, group_, 0600);
  ASSERT_FALSE(AsUser(member_, member_, group_, [&] { return std::ifstream(secret).good(); }))
      << "the member could read the secret";
  const std::string playlist = Data() + "Out/list.mix";
  const std::string document = Data() + "Out/document.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 100));
  Owned(document, member_, group_, 0660);
  ASSERT_TRUE(AsUser(member_, member_, group_, [&] { return WriteBytes(playlist, secretVoice + "\r\n"); }));
  const std::string received = top_ / "remote.tif";
  std::string error;
  ASSERT_TRUE(bench_.Start({"--mode", "answer", "--link", Line(), "--rx", received, "--answer-delay", "3000",
                            "--timeout", "150"},
                           &error))
      << error;
  Owned(bench_.Pty(), 0, modems_, 0660);
  StartService();

  size_t sent = 0;
  for (const std::string& file : {secret, playlist, document}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(AsUser(member_, member_, group_, [&] {
      return SendCommandText(1, true, "/s:\"" + file + "\" /t:5551234") == CommandSendResult::kSent;
    }));
    if (file == document) {
      ASSERT_TRUE(bench_.WaitReport("CALL dialled", 60000)) << Logs();
      EXPECT_TRUE(AsUser(member_, member_, group_, [&] {
        return unlink(document.c_str()) == 0 && symlink(secret.c_str(), document.c_str()) == 0;
      }));
    }
    ASSERT_TRUE(WaitFor([&] { return Records().size() > sent; }, 150000)) << Logs();
    ++sent;
  }
  const std::string logs = Logs();
  for (const std::string& file : {secret, secretVoice})
    EXPECT_NE(logs.find("!! Document refused, " + file + " lies in no shared folder of the service's documents"),
              std::string::npos)
        << logs;
  const std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_NE(records[0].Result, 0) << logs;
  EXPECT_NE(records[1].Result, 0) << logs;
  EXPECT_EQ(records[2].Result, 0) << logs;
  std::optional<faxsim::RemoteResult> remote = bench_.WaitResult(60000);
  ASSERT_TRUE(remote) << logs;
  EXPECT_EQ(remote->Number("pages_rx"), 1) << "only the member's own document reaches the far end";
  // The line removes its copy once the send's record is written.
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(Data() + "Service/.sending1.tif"); }, 20000)) << "the copy sent stays behind";
  kill(engine_.pid(), SIGTERM);
  EXPECT_TRUE(engine_.Wait(kStopWithinMs, nullptr));
}

// The service's own files, its settings, what it keeps in Service/ and its logs, cannot be moved
// away, replaced or removed by a member, who may still add and remove files of their own; nor can
// the member rewrite the settings or a log in place, though the settings written open to the
// group, as the service's own writes leave its files, and the member still reads both.
TEST_F(ServiceUser, AMemberCannotReplaceNorRemoveTheServicesOwnFiles) {
  WriteSettings(0);
  const std::string settings = Data() + "movrafax.ini";
  Owned(settings, service_, group_, 0660);
  const std::string before = kxtest::FileBytes(settings);
  StartService();
  std::string log;
  ASSERT_TRUE(WaitFor(
      [&] {
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(Data() + "Logs", ec))
          if (entry.is_regular_file()) log = entry.path();
        return !log.empty();
      },
      20000));

  const std::string mine = Data() + "mine.ini";
  const std::string forged = "[Receive1]\r\nRecPath=/tmp/\r\n";
  const struct {
    const char* name;
    std::function<bool()> work;
  } attempts[] = {
      {"moves the settings away", [&] { return rename(settings.c_str(), (Data() + "moved.ini").c_str()) == 0; }},
      {"puts settings of their own in their place",
       [&] { return WriteBytes(mine, forged) && rename(mine.c_str(), settings.c_str()) == 0; }},
      {"removes the settings", [&] { return unlink(settings.c_str()) == 0; }},
      {"removes a file of Service/", [&] { return unlink((Data() + "Service/secret.tif").c_str()) == 0; }},
      {"removes a protocol log", [&] { return unlink(log.c_str()) == 0; }},
      {"rewrites the settings in place", [&] { return open(settings.c_str(), O_WRONLY | O_CLOEXEC) >= 0; }},
      {"rewrites a protocol log in place", [&] { return open(log.c_str(), O_WRONLY | O_CLOEXEC) >= 0; }},
  };
  for (const auto& attempt : attempts)
    EXPECT_FALSE(AsUser(member_, member_, group_, attempt.work)) << "the member " << attempt.name;
  EXPECT_TRUE(AsUser(member_, member_, group_, [&] { return WriteBytes(mine, forged) && unlink(mine.c_str()) == 0; }))
      << "the member's own file";
  for (const std::string& file : {settings, log})
    EXPECT_TRUE(AsUser(member_, member_, group_, [&] { return std::ifstream(file).good(); })) << "the member reads " << file;
  EXPECT_EQ(kxtest::FileBytes(settings), before);
  struct stat st {};
  ASSERT_EQ(stat(settings.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, service_);
  EXPECT_TRUE(fs::exists(log));
  EXPECT_TRUE(fs::exists(Data() + "Service/secret.tif"));
  kill(engine_.pid(), SIGTERM);
  EXPECT_TRUE(engine_.Wait(kStopWithinMs, nullptr));
}

// The schedule's files are the group's to write as the line record is: a job a member puts in for
// a file only the service may read is refused as a command text would be.
TEST_F(ServiceUser, AMembersScheduledJobSendsNoFileOnlyTheServiceMayRead) {
  WriteSettings(0);
  ASSERT_TRUE(platform::IniFile(Data() + "movrafax.ini").WriteString("Send1", "ScheduleOn", "1"));
  Owned(Data() + "movrafax.ini", service_, group_, 0600);
  const std::string secret = Data() + "Service/secret.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(secret, 1, 100));
  Owned(secret, service_, group_, 0600);
  const std::string received = top_ / "remote.tif";
  std::string error;
  ASSERT_TRUE(bench_.Start({"--mode", "answer", "--link", Line(), "--rx", received, "--timeout", "150"}, &error))
      << error;
  Owned(bench_.Pty(), 0, modems_, 0660);
  StartService();

  ASSERT_TRUE(AsUser(member_, member_, group_, [&] {
    ScheduleJob job{};
    ScheduleJobDetail detail{};
    job.flags = SCHEDULE_IMMEDIATE;
    job.lineMask = -1;
    std::snprintf(detail.document, sizeof detail.document, "%s", secret.c_str());
    std::snprintf(detail.dialNumber, sizeof detail.dialNumber, "5551234");
    detail.firstPage = 1;
    detail.mostAttempts = 1;
    detail.repetitions = 1;
    for (uint16_t& limit : detail.failureLimits) limit = 1;
    return PutInShedule(&job, &detail) == 0;
  }));

  ASSERT_TRUE(WaitFor([&] { return !Records().empty(); }, 150000)) << Logs();
  const std::string logs = Logs();
  EXPECT_NE(logs.find("!! Document refused, " + secret + " lies in no shared folder of the service's documents"),
            std::string::npos)
      << logs;
  EXPECT_NE(Records()[0].Result, 0) << logs;
  EXPECT_FALSE(fs::exists(received)) << "the far end received the secret";
  kill(engine_.pid(), SIGTERM);
  EXPECT_TRUE(engine_.Wait(kStopWithinMs, nullptr));
}

// At start the engine gives a record to the received files no record names: a member's link in
// In/ to a fax only the service may read, and a fax file of the member's own, are none of them.
TEST_F(ServiceUser, TheStartUpScanTakesNoFileAMemberPutInTheReceiveFolder) {
  WriteSettings(0);
  const std::string secret = Data() + "Service/private.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(secret, 1, 100));
  Owned(secret, service_, group_, 0600);
  const std::string own = Data() + "In/members.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(own, 1, 100));
  Owned(own, member_, member_, 0660);
  ASSERT_TRUE(AsUser(member_, member_, group_, [&] { return symlink(secret.c_str(), (Data() + "In/forged.tif").c_str()) == 0; }));

  StartService();

  const std::string leftAlone = "\" has no record, but is no file this engine received: left alone";
  WaitFor([&] { return Logs().find(Data() + "In/members.tif" + leftAlone) != std::string::npos; }, 20000);
  const std::string logs = Logs();
  for (const char* name : {"In/forged.tif", "In/members.tif"})
    EXPECT_NE(logs.find(Data() + name + leftAlone),
              std::string::npos)
        << logs;
  EXPECT_TRUE(Records().empty()) << logs;
  kill(engine_.pid(), SIGTERM);
  EXPECT_TRUE(engine_.Wait(kStopWithinMs, nullptr));
}

}  // namespace
