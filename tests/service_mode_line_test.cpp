// The engine as the system's service, started as the service manager starts it ("/&service") on
// a simulated line, with a notify socket of the test's own in place of systemd's: it says when
// it is ready, serves a send that a desktop start hands over as a command text and a call that
// comes in, and on SIGTERM, during a call or after one, ends the line's job, writes its log and
// log-book records and says it is stopping.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/common/log_book_file.h"
#include "shared_records/line_record.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/lock/object_names.h"
#include "platform/process/process.h"
#include "platform/process/run_command.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"
#include "tests/engine_data_folder.h"
#include "tests/notify_socket.h"
#include "tools/faxsim/faxsim_client.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;
using kxtest::NotifySocket;

platform::testing::IsolatedObjects gObjects;

// The Part's stop: 29 s for a running engine, and a little more.
constexpr int kStopWithinMs = 32000;

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  return platform::testing::WaitFor(done, std::chrono::milliseconds(timeoutMs));
}

class ServiceEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Data() + "In");
    fs::create_directories(Runtime());
    // The service's object folder: open to its group, closed to others.
    chmod(Runtime().c_str(), 0770);
    platform::IniFile keys(top_ / "registry.ini");
    ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/"));
    ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", Data()));
    ASSERT_TRUE(notify_.bound());
  }
  void TearDown() override {
    if (engine_.Running()) engine_.End(3000);
    bench_.Kill();
  }

  std::string Data() const { return top_ / "data/"; }
  std::string Runtime() const { return top_ / "run"; }
  std::string Line() const { return top_ / "line"; }

  void WriteSettings(const std::vector<std::array<std::string, 3>>& extra) {
    ASSERT_TRUE(kxtest::WriteServiceLineSettings(Data(), Line(), extra));
  }

  void StartService() {
    ASSERT_EQ(engine_.Start({KX_ENGINE, "/&service"}), 0);
    ASSERT_TRUE(notify_.WaitFor("READY=1", 60000)) << notify_.All() << Logs();
    EXPECT_TRUE(notify_.WaitFor("STATUS=Serving 1 line", 0)) << notify_.All();
  }

  // SIGTERM, as the service manager stops the service; the exit code, -1 when it did not end.
  int Stop() {
    kill(engine_.pid(), SIGTERM);
    int code = -1;
    return engine_.Wait(kStopWithinMs, &code) ? code : -1;
  }

  std::vector<TLogRecord> Records() const { return kxtest::LogBookRecords(Data()); }
  std::string Logs() const { return kxtest::EngineLogs(Data()); }

  TempFolder top_;
  ScopedEnv registry_{"KX_REGISTRY_FILE", top_ / "registry.ini"};
  ScopedEnv runtime_{"KX_SERVICE_RUNTIME_DIR", top_ / "run"};
  ScopedEnv notifyEnv_{"NOTIFY_SOCKET", top_ / "notify"};
  ScopedEnv noDisplay_{"DISPLAY", std::nullopt};
  ScopedEnv noWayland_{"WAYLAND_DISPLAY", std::nullopt};
  NotifySocket notify_{top_ / "notify"};
  platform::Process engine_;
  faxsim::BenchProcess bench_;
};

TEST_F(ServiceEngine, ReportsReadyServesASendHandedOverByADesktopStartAndStopsInOrderOnSigterm) {
  WriteSettings({});
  // In the folder through which the desktop programs hand the service its documents.
  fs::create_directories(Data() + "Out");
  const std::string document = Data() + "Out/document.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 100));
  std::string error;
  ASSERT_TRUE(bench_.Start({"--mode", "answer", "--link", Line(), "--rx", top_ / "remote.tif", "--timeout", "150"},
                           &error))
      << error;
  StartService();

  // The service's line record lies in the service-wide folder, for the group alone.
  platform::SharedMemory mapping;
  ASSERT_TRUE(mapping.Open(LineRecordName(1, true))) << "no service-wide line record";
  struct stat st {};
  bool groupOnly = false;
  for (const fs::directory_entry& entry : fs::directory_iterator(Runtime()))
    if (stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) groupOnly = (st.st_mode & 07) == 0;
  EXPECT_TRUE(groupOnly);
  mapping.Unmap();

  // A desktop start of the engine hands its command line to the service engine and ends.
  platform::Process desktop;
  ASSERT_EQ(desktop.Start({KX_ENGINE, "/s:" + document, "/t:5551234"}), 0);
  int desktopExit = -1;
  ASSERT_TRUE(desktop.Wait(30000, &desktopExit));
  EXPECT_EQ(desktopExit, 0);
  std::optional<faxsim::RemoteResult> remote = bench_.WaitResult(150000);
  ASSERT_TRUE(remote) << Logs();
  EXPECT_EQ(remote->Number("pages_rx"), 1) << Logs();
  ASSERT_TRUE(WaitFor([&] { return !Records().empty(); }, 30000)) << Logs();

  EXPECT_EQ(Stop(), 0) << Logs();
  EXPECT_TRUE(notify_.WaitFor("STOPPING=1", 0)) << notify_.All();
  const std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Result, 0);
  EXPECT_STREQ(records[0].Phone, "5551234");
  const std::string logs = Logs();
  EXPECT_NE(logs.find("SERVICE_CONTROL_STOP"), std::string::npos) << logs;
  EXPECT_LT(logs.find("SERVICE_CONTROL_STOP"), logs.rfind("Program stopped")) << logs;
}

// A desktop engine that the session's end stops (SIGTERM) ends as on " /e": a clean exit, its
// line record gone.
TEST_F(ServiceEngine, ADesktopEngineEndedBySigtermEndsAsOnTheExitCommand) {
  WriteSettings({{"MovraDrv", "NTService", "0"}});
  std::string error;
  ASSERT_TRUE(bench_.Start({"--mode", "answer", "--link", Line(), "--timeout", "150"}, &error)) << error;
  platform::ObjectPlace place;
  ASSERT_TRUE(platform::ResolveObjectName(LineRecordName(1, false), &place));
  const std::string shm = "/dev/shm" + place.shmName;
  ASSERT_EQ(engine_.Start({KX_ENGINE}), 0);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(shm) || !engine_.Running(); }, 60000) && engine_.Running()) << Logs();
  // Its lines have started.
  WaitFor([&] { return Logs().find("ProgPath=") != std::string::npos; }, 30000);

  EXPECT_EQ(Stop(), 0) << Logs();
  EXPECT_FALSE(fs::exists(shm)) << "the line record stays in /dev/shm";
  const std::string logs = Logs();
  EXPECT_NE(logs.find("Stop signal TERM: the engine ends as on /e"), std::string::npos) << logs;
  EXPECT_NE(logs.rfind("Program stopped"), std::string::npos) << logs;
}

TEST_F(ServiceEngine, SigtermDuringAReceptionEndsTheCallAndWritesItsRecord) {
  WriteSettings({{"Receive1", "AutoReceive", "1"}, {"Receive1", "Rings", "1"}});
  const std::string pages = top_ / "pages.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(pages, 8, 100));
  std::string error;
  ASSERT_TRUE(bench_.Start({"--mode", "call", "--tx", pages, "--link", Line(), "--rings", "6", "--timeout", "150"},
                           &error))
      << error;
  StartService();
  // The engine has taken the first page: the call is in its page phase.
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const std::string& line : bench_.ReportLines())
          if (line.find("FRAME rx MCF") != std::string::npos) return true;
        return false;
      },
      90000))
      << Logs();

  EXPECT_EQ(Stop(), 0) << Logs();
  EXPECT_TRUE(notify_.WaitFor("STOPPING=1", 0)) << notify_.All();
  const std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u) << Logs();
  EXPECT_EQ(records[0].Result, 8) << "stopped: " << Logs();
  // The remote saw its call end before its last page; the pages taken are kept.
  std::optional<faxsim::RemoteResult> remote = bench_.WaitResult(30000);
  ASSERT_TRUE(remote);
  EXPECT_LT(remote->Number("pages_tx"), 8);
  EXPECT_GE(records[0].Pages, 1);
  EXPECT_TRUE(fs::exists(records[0].FileName)) << records[0].FileName;
  const std::string logs = Logs();
  EXPECT_NE(logs.find("SERVICE_CONTROL_STOP"), std::string::npos) << logs;
  EXPECT_NE(logs.find("Program stopped"), std::string::npos) << logs;
}

TEST_F(ServiceEngine, AnEngineNotSetToRunAsTheServiceRefusesTheServiceStart) {
  platform::IniFile settings(Data() + "movrafax.ini");
  ASSERT_TRUE(settings.WriteString("MovraDrv", "NTService", "0"));
  ASSERT_EQ(engine_.Start({KX_ENGINE, "/&service"}), 0);
  int code = -1;
  ASSERT_TRUE(engine_.Wait(30000, &code));
  EXPECT_NE(code, 0);
  EXPECT_FALSE(notify_.WaitFor("READY=1", 0)) << notify_.All();
}

// The same service under the real service manager, as a transient user unit of the unit file's
// kind (notify, the main process only): started, it is active once it said it is ready; stopped,
// it ends with 0 after its orderly stop.
TEST_F(ServiceEngine, RunsAndStopsUnderTheServiceManager) {
  if (!fs::exists("/run/systemd/system")) GTEST_SKIP() << "this machine does not run systemd";
  if (platform::RunCommand({"systemctl", "--user", "is-system-running"}, nullptr, 10000) < 0 ||
      platform::RunCommand({"systemctl", "--user", "show-environment"}, nullptr, 10000) != 0)
    GTEST_SKIP() << "no service manager of this user to run a unit under";
  WriteSettings({});
  std::string error;
  ASSERT_TRUE(bench_.Start({"--mode", "answer", "--link", Line(), "--timeout", "120"}, &error)) << error;
  const std::string unit = "kxdrv32-test-" + std::to_string(getpid()) + ".service";
  platform::CommandOutput out;
  // systemd-run returns once the unit is started, for this kind once the engine said READY=1.
  const int started = platform::RunCommand(
      {"systemd-run", "--user", "--unit=" + unit, "--collect", "-p", "Type=notify", "-p", "NotifyAccess=main",
       "-p", "TimeoutStartSec=60", "--setenv=KX_REGISTRY_FILE=" + (top_ / "registry.ini"),
       "--setenv=KX_SERVICE_RUNTIME_DIR=" + Runtime(), KX_ENGINE, "/&service"},
      &out, 90000);
  ASSERT_EQ(started, 0) << out.out << out.err << Logs();
  out = {};
  platform::RunCommand({"systemctl", "--user", "is-active", unit}, &out, 10000);
  EXPECT_EQ(out.out, "active\n");
  out = {};
  platform::RunCommand({"systemctl", "--user", "show", "-p", "StatusText", unit}, &out, 10000);
  EXPECT_EQ(out.out, "StatusText=Serving 1 line\n");

  // A stop is SIGTERM and a wait for the end, as for the installed unit.
  EXPECT_EQ(platform::RunCommand({"systemctl", "--user", "stop", unit}, nullptr, kStopWithinMs + 10000), 0);
  out = {};
  platform::RunCommand({"systemctl", "--user", "show", "-p", "ExecMainStatus", unit}, &out, 10000);
  // A collected unit shows nothing any more: the log says how it ended.
  if (!out.out.empty() && out.out != "ExecMainStatus=\n") {
    EXPECT_EQ(out.out, "ExecMainStatus=0\n");
  }
  const std::string logs = Logs();
  EXPECT_NE(logs.find("SERVICE_CONTROL_STOP"), std::string::npos) << logs;
  EXPECT_NE(logs.find("Program stopped"), std::string::npos) << logs;
}

}  // namespace
