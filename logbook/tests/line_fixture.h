// What the viewer's tests on the real engine share: a suite of their own whose line 1 is a Class 1
// modem on the link of a tools/faxsim bench (answering only when a test says so), offscreen, the
// viewer's loop run while a test waits, the log book's records for the failure messages, and no
// engine left behind.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "logbook/main_window_lb.h"
#include "logbook/tests/logbook_fixture.h"
#include "movrafax/tests/run_support.h"

namespace logbook::testing {

class TLineSuite : public ::testing::Test, public TSuiteFolder {
 protected:
  using Clock = std::chrono::steady_clock;

  void SetUp() override {
    kx::testing::App();
    units_ = std::make_unique<kx::TDesktopUnits>();
    line_ = Root() + "/line";
    WriteSettings({{"Modem1", "COMPort", "9"},
                   {"Modem1", "COMDevice", line_},
                   {"Modem1", "Protocol", "1"},
                   {"MovraDrv1", "FullProtocol", "1"},
                   // The line as set up before, so that the first start's settings dialog stays shut.
                   {"MovraDrv1", "ResetSpeed", "1"},
                   // Declined before: a machine without the fax printer is not asked to add it.
                   {"History", "AskPrinterInstall", "0"},
                   {"Receive1", "AutoReceive", "0"},
                   {"Receive1", "Rings", "1"},
                   {"Receive1", "RecPath", Data() + "In/"},
                   {"Voice1", "AnswerMode", "0"}});
  }
  void TearDown() override {
    form_.reset();
    kx::SetMessageBoxDouble({});
    // A test that stopped early leaves no engine behind.
    for (pid_t engine : movrafax::testing::OurEngines()) kill(engine, SIGKILL);
  }

  struct TKey {
    std::string section, key, value;
  };
  void WriteSettings(const std::vector<TKey>& keys) const {
    platform::IniFile(Data() + "movrafax.ini").Update([&](platform::IniEditor& e) {
      for (const TKey& k : keys) e.WriteString(k.section, k.key, k.value);
    });
  }
  // Runs this process's loop (the viewer's) until the condition holds or the time is over;
  // `each` after every turn.
  static bool Pump(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                   const std::function<void()>& each = {}) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (each) each();
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
  }
  // The log book as the engine wrote it; empty when it cannot be read.
  kx::TLogBookImage Book() const {
    kx::TLogBookImage image;
    kx::ReadLogBook(LogBook(), image);
    return image;
  }
  // The records of the log book as the failure messages show them.
  std::string Described() const {
    kx::TLogBookImage image;
    if (!kx::ReadLogBook(LogBook(), image)) return "no log book";
    std::string text;
    for (const TLogRecord& r : image.records)
      text += "\n serial " + std::to_string(r.Serial) + " flags " + std::to_string(r.Flags) + " result " +
              std::to_string(r.Result) + " phone '" + kx::FieldText(r.Phone) + "' file '" + kx::FieldText(r.FileName) +
              "' pages " + std::to_string(r.Pages) + "/" + std::to_string(r.Pages2);
    return text;
  }

  std::unique_ptr<kx::TDesktopUnits> units_;
  std::unique_ptr<TMainWindowLB> form_;
  std::string line_;
  ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedEnv display_{"DISPLAY", std::nullopt};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
};

}  // namespace logbook::testing
