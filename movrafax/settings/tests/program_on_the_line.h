// The settings line tests' fixture: the main program offscreen in a data folder of its own, on the
// real engine whose line is tools/faxsim, message boxes recorded instead of shown, and the
// settings dialog (F2) driven as a user does.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "movrafax/line_helpers.h"
#include "movrafax/main_window.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/tests/line_pump.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "platform/testing/test_env.h"

namespace movrafax::testing {

class ProgramOnTheLine : public ::testing::Test {
 protected:
  void SetUp() override {
    Objects();
    kx::testing::App();
    // The window's messages (the engine's events among them) are read by the program's pump.
    static kx::TDesktopUnits* units = new kx::TDesktopUnits();
    (void)units;
    std::filesystem::create_directories(data_);
    RegisterSuite(registry_, data_);
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrOk;
    });
    TKXForm1::OpenSettingsDialog = &ShowSettingsDialog;
  }
  void TearDown() override {
    if (form_) form_->close();
    form_.reset();
    TKXForm1::OpenSettingsDialog = nullptr;
    kx::SetMessageBoxDouble({});
    EXPECT_TRUE(WaitFor([] { return OurEngines().empty(); }, std::chrono::seconds(30)))
        << "the engine ends with the main program";
    if (HasFailure()) {
      std::error_code error;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(data_ + "Logs", error)) {
        std::ifstream log(entry.path());
        std::cout << "---- " << entry.path() << "\n" << log.rdbuf() << "\n";
      }
    }
    kx::LanguageName = "Russian";
    kx::SetLanguageFlags();
    kx::LangIni.reset();
  }

  // The main window shown and active, its line attached to the engine.
  void StartProgram() {
    form_ = std::make_unique<TKXForm1>();
    ASSERT_TRUE(form_->FormCreate({}));
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    ASSERT_TRUE(Pump([] { return PerLineGui(1)->LineView && PerLineGui(1)->LineView->engineWindow != 0; },
                     std::chrono::seconds(30)));
  }
  // F2 in the main window; `edit` on the settings dialog, then OK.
  void EditSettings(const std::function<void(TParamDialog&)>& edit) {
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    bool driven = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<TParamDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      edit(*dialog);
      driven = true;
      dialog->accept();
      if (dialog->isVisible()) dialog->reject();
    });
    QTest::keyClick(form_.get(), Qt::Key_F2);
    ASSERT_TRUE(driven);
  }

  static platform::testing::IsolatedObjects& Objects() { return platform::testing::ProcessObjects(); }
  platform::testing::TempFolder folder_;
  std::string data_ = folder_.path() + "/data/";
  std::string registry_ = folder_.path() + "/registry.ini";
  platform::testing::ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  platform::testing::ScopedEnv telephony_{"KX_TELEPHONY_FILE", folder_.path() + "/no-telephony.ini"};
  platform::testing::ScopedEnv display_{"DISPLAY", std::nullopt};
  platform::testing::ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  platform::testing::ScopedEnv all_{"LC_ALL", std::nullopt};
  platform::testing::ScopedEnv messages_{"LC_MESSAGES", std::nullopt};
  platform::testing::ScopedEnv lang_{"LANG", "en_US.UTF-8"};
  std::unique_ptr<TKXForm1> form_;
  std::vector<std::string> boxes_;
};

}  // namespace movrafax::testing
