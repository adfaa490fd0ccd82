// The main window in this process, offscreen, on a data folder of the test's own; a line record
// made here stands in for the engine, so that the commands the window sends are read back from it.
// Message boxes are answered with `answer_` and kept in `boxes_`.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/common/message_dialogs.h"
#include "client/common/short_string.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/common/wave_threads.h"
#include "shared_records/line_record.h"
#include "movrafax/main_window.h"
#include "movrafax/state_records.h"
#include "platform/ini/ini.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"

namespace movrafax::testing {

using platform::testing::ScopedEnv;

class TMainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Objects();
    kx::testing::App();
    std::filesystem::create_directories(send_);
    std::filesystem::create_directories(data_ + "Service");
    std::ofstream(telephony_, std::ios::trunc)
        << "[Telephony]\nCurrentLocation=2\n[Location2]\nName=Office\nCountryCode=7\nCityCode=812\n";
    platform::IniFile(registry_).Update([&](platform::IniEditor& e) {
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    });
    ASSERT_TRUE(record_.Create(LineRecordName(1, false), sizeof(LineRecord)));
    Record()->engineWindow = 77;  // an engine serves the line: commands wait in the record
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return answer_;
    });
    form_ = std::make_unique<TKXForm1>();
    ASSERT_TRUE(form_->FormCreate({}));
    ASSERT_TRUE(kx::BindWaveExports());
    CurrentLineBlock.SendPath = send_;
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    std::memset(Record()->engineCommandText, 0, sizeof Record()->engineCommandText);
  }
  void TearDown() override {
    kx::StopWaveThreads(10000);
    if (form_) form_->close();
    form_.reset();
    kx::SetMessageBoxDouble({});
  }
  LineRecord* Record() const { return static_cast<LineRecord*>(record_.data()); }
  // The waiting command text, as the command sender keeps it (without the first blank).
  std::string Commands() const { return " " + kx::FieldText(Record()->engineCommandText); }
  std::string Ini() const {
    std::ifstream in(data_ + "movrafax.ini", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Presses `key` on the main window and runs `drive` on the dialog `get` returns once it shows;
  // a dialog that a failed step leaves open is closed.
  template <class Get, class Drive>
  void PressAndDrive(Qt::Key key, Qt::KeyboardModifiers modifiers, Get get, Drive drive) {
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    bool driven = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = get();
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
      drive(*dialog);
      driven = true;
      if (dialog->isVisible()) dialog->reject();
    });
    QTest::keyClick(form_.get(), key, modifiers);
    EXPECT_TRUE(driven);
  }
  template <class W>
  static W* Find(QWidget& parent, const char* name) {
    W* widget = parent.findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  static void Click(QWidget& parent, const char* name) {
    auto* button = Find<QAbstractButton>(parent, name);
    ASSERT_TRUE(button && button->isEnabled()) << name;
    // A radio button takes clicks on its mark and text only, at its left.
    const QPoint at = qobject_cast<QRadioButton*>(button) ? QPoint(6, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
  }
  static bool Enabled(QWidget& parent, const char* name) { return Find<QWidget>(parent, name)->isEnabled(); }
  static platform::testing::IsolatedObjects& Objects() { return platform::testing::ProcessObjects(); }
  platform::testing::TempFolder folder_;
  std::string data_ = folder_.path() + "/data/";
  std::string send_ = data_ + "Send/";
  std::string registry_ = folder_.path() + "/registry.ini";
  std::string telephony_ = folder_.path() + "/telephony.ini";
  ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  ScopedEnv telephonyFile_{"KX_TELEPHONY_FILE", telephony_};
  platform::SharedMemory record_;
  std::unique_ptr<TKXForm1> form_;
  std::vector<std::string> boxes_;
  int answer_ = kx::mrYes;
};

}  // namespace movrafax::testing
