// The engine's run mode changed in the settings, on the real program and engine: ticking the
// service box has the privileged helper set the service up (a pkexec on PATH that starts the
// engine as the service manager would, with a service folder of the test's own), and at OK the
// desktop engine ends and the service's engine serves the line; unticking it ends the service's
// engine and a desktop engine serves the line again. An OK that leaves the mode keeps the engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/main_window.h"
#include "movrafax/settings/modem_fax_settings.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "movrafax/tests/widget_driving.h"
#include "platform/ini/ini.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;

constexpr std::chrono::seconds kEngineWait{60};

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether the process runs the engine as the service ("/&service" its argument).
bool RunsAsService(pid_t pid) {
  const std::string arguments = FileText("/proc/" + std::to_string(pid) + "/cmdline");
  return arguments.find(std::string("/&service") + '\0') != std::string::npos;
}

class RunModeLine : public ::testing::Test {
 protected:
  // One runtime folder and namespace for the process: the window's layer keeps them.
  static platform::testing::IsolatedObjects& Objects() { return platform::testing::ProcessObjects(); }
  void SetUp() override {
    Objects();
    kx::testing::App();
    // The service's folder of shared objects, open to its group alone.
    fs::create_directories(service_);
    chmod(service_.c_str(), 0770);
    serviceFolder_.emplace("KX_SERVICE_RUNTIME_DIR", service_);
    fs::create_directories(data_);
    fs::create_directories(bin_);
    testing::RegisterSuite(registry_, data_);
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("Receive1", "AutoReceive", "0");
      e.WriteString("MovraDrv", "NTService", "1");
      e.WriteString("User", "AutoRun", "0");
      e.WriteString("History", "MainWindowWidth", "741");  // not the first run: no settings dialog
      e.WriteString("Tips", "HideTips2", "1");
      e.WriteString("Tips", "LastRes2", "7");
    });
    // pkexec's stand-in writes down the helper's action; the service's set-up starts the engine
    // as the service, as the service manager does, unless the service's engine runs already (or
    // the test has the service manager fail).
    const std::string pid = folder_.path() + "/service.pid";
    std::ofstream(bin_ + "pkexec") << "#!/bin/sh\n"
                                   << "echo \"$2\" >> '" << helperLog_ << "'\n"
                                   << "case \"$2\" in service-install*)\n"
                                   << "  [ -f '" << noService_ << "' ] && exit 0\n"
                                   << "  [ -f '" << pid << "' ] && [ -e \"/proc/$(cat '" << pid << "')/exe\" ] && exit 0\n"
                                   << "  setsid '" << KX_PROGRAM_DIR << "/kxdrv32' '/&service' </dev/null >>'"
                                   << folder_.path() << "/service.out' 2>&1 &\n"
                                   << "  echo $! > '" << pid << "' ;;\n"
                                   << "esac\nexit 0\n";
    fs::permissions(bin_ + "pkexec", fs::perms::owner_all);
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrNo;
    });
    SetModemDeviceFolders(data_ + "dev", data_ + "tty");
    TKXForm1::OpenSettingsDialog = &ShowSettingsDialog;
    form_ = std::make_unique<TKXForm1>();
    ASSERT_TRUE(form_->FormCreate({})) << ::testing::PrintToString(boxes_);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  void TearDown() override {
    (void)QTest::qWaitFor([] { return !CurrentLineRecord || CurrentLineRecord->commandPending == 0; }, 10000);
    if (form_) form_->close();
    form_.reset();
    TKXForm1::OpenSettingsDialog = nullptr;
    SetModemDeviceFolders("", "");
    kx::SetMessageBoxDouble({});
    // A service engine a failed check left behind is this test's own: it goes.
    for (pid_t engine : testing::OurEngines())
      if (RunsAsService(engine)) kill(engine, SIGTERM);
    EXPECT_TRUE(testing::WaitFor([] { return testing::OurEngines().empty(); }, std::chrono::seconds(40)))
        << "the engine ends with the window; " << ::testing::PrintToString(boxes_);
  }

  // The one engine of this test once it serves the line and the window is attached to its record
  // (the service's with `service`) and it took the commands waiting there; 0 when none came.
  pid_t ServingEngine(bool service) {
    pid_t engine = 0;
    testing::WaitFor(
        [&] {
          QApplication::processEvents();
          const std::vector<pid_t> engines = testing::OurEngines();
          engine = engines.size() == 1 ? engines[0] : 0;
          platform::SharedMemory record;
          return engine && RunsAsService(engine) == service && CurrentLineRecord &&
                 CurrentLineRecord->engineWindow != 0 && CurrentLineRecord->commandPending == 0 &&
                 record.Open(LineRecordName(1, service)) && record.data() &&
                 static_cast<const LineRecord*>(record.data())->engineWindow == CurrentLineRecord->engineWindow;
        },
        kEngineWait);
    return engine && RunsAsService(engine) == service && CurrentLineRecord && CurrentLineRecord->engineWindow ? engine
                                                                                                             : 0;
  }

  // The settings opened with F2, the service box set on the engine page, OK.
  void SetServiceBox(bool ticked) {
    // The window the last dialog left is active again, as after a click on it.
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    ASSERT_TRUE(testing::WithModal<TParamDialog>([&] { QTest::keyClick(form_.get(), Qt::Key_F2); },
                                                 [&](TParamDialog& dialog) {
                                                   for (size_t i = 0; i < dialog.Nodes().size(); ++i)
                                                     if (dialog.Nodes()[i].page == "shMisc2")
                                                       dialog.SelectNode(static_cast<int>(i));
                                                   auto* box = dialog.findChild<QCheckBox*>("cbRunService");
                                                   ASSERT_NE(box, nullptr);
                                                   ASSERT_TRUE(box->isVisible() && box->isEnabled());
                                                   box->setChecked(ticked);
                                                   dialog.accept();
                                                 }));
  }
  std::string NtService() const { return platform::IniFile(data_ + "movrafax.ini").ReadString("MovraDrv", "NTService", "", 16); }

  platform::testing::TempFolder folder_;
  std::string data_ = folder_.path() + "/data/";
  std::string bin_ = folder_.path() + "/bin/";
  std::string service_ = folder_.path() + "/run";
  std::string registry_ = folder_.path() + "/registry.ini";
  std::string helperLog_ = folder_.path() + "/helper.log";
  std::string noService_ = folder_.path() + "/no-service";
  ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  ScopedEnv telephony_{"KX_TELEPHONY_FILE", folder_.path() + "/no-telephony.ini"};
  ScopedEnv path_{"PATH", bin_ + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
  // No unit folder this user may write: the service goes through the helper.
  ScopedEnv units_{"KX_SYSTEMD_UNIT_DIR", folder_.path() + "/no units/"};
  ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedEnv display_{"DISPLAY", std::nullopt};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  std::optional<ScopedEnv> serviceFolder_;
  std::unique_ptr<TKXForm1> form_;
  std::vector<std::string> boxes_;
};

TEST_F(RunModeLine, TheServiceBoxMovesTheEngineToTheServiceAndBackAtOnce) {
  const pid_t first = ServingEngine(false);
  ASSERT_NE(first, 0) << ::testing::PrintToString(boxes_);

  SetServiceBox(false);
  EXPECT_EQ(ServingEngine(false), first) << "the mode stays: the engine reads the settings again";

  SetServiceBox(true);
  EXPECT_EQ(NtService(), "3");
  EXPECT_EQ(FileText(helperLog_), "service-install\n") << "the service is set up once, on demand";
  const pid_t service = ServingEngine(true);
  EXPECT_NE(service, 0) << "no service engine serves the line; " << FileText(folder_.path() + "/service.out")
                        << ::testing::PrintToString(boxes_);

  SetServiceBox(false);
  EXPECT_EQ(NtService(), "1");
  const pid_t desktop = ServingEngine(false);
  EXPECT_NE(desktop, 0) << "no desktop engine serves the line again; " << ::testing::PrintToString(boxes_);
  EXPECT_NE(desktop, first);
  EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
}

// The service set up but never started (its manager failed): the desktop engine has ended, the
// main window's start in the service mode finds no service, and unticking the box brings a desktop
// engine back, however the engines that tried to hand over to the service end meanwhile.
TEST_F(RunModeLine, AServiceThatNeverStartsLeavesTheWayBackToTheDesktop) {
  const pid_t first = ServingEngine(false);
  ASSERT_NE(first, 0) << ::testing::PrintToString(boxes_);
  std::ofstream(noService_) << "failed\n";

  SetServiceBox(true);
  EXPECT_TRUE(testing::WaitFor(
      [&] {
        QApplication::processEvents();
        const std::vector<pid_t> engines = testing::OurEngines();
        return std::find(engines.begin(), engines.end(), first) == engines.end();
      },
      kEngineWait))
      << "the desktop engine did not end";

  SetServiceBox(false);
  const pid_t desktop = ServingEngine(false);
  EXPECT_NE(desktop, 0) << "no desktop engine serves the line again; " << ::testing::PrintToString(boxes_);
  EXPECT_NE(desktop, first);
}

}  // namespace
}  // namespace movrafax
