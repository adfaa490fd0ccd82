// The Caller ID and answering files pages on the engine's line, whose modem is a simulated voice
// modem ringing with the caller's number: the greeting chosen on the files page is what the caller
// hears; a substitution rule added on its page for the caller's number with a greeting of its own
// makes the line play that greeting instead; the black list chosen on the filter page leaves the
// caller's call unanswered. The settings are made in the settings dialog and OK, as a user does;
// the engine reads what the dialog stored.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/tests/widgets_test_support.h"
#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/ring_sound.h"
#include "kxdrv32/voice/tests/engine_line_fixture.h"
#include "movrafax/line_settings.h"
#include "movrafax/settings/pages/service_files_page.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/tests/page_fixture.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"

namespace movrafax {
namespace {

using kxtest::WaitUntil;

constexpr int kGreetAndRecord = 0x1 | 0x4 | 0x10 | 0x40 | 0x1000;

class CallerPagesOnTheLine : public voice_test::EngineVoiceLine {
 protected:
  void SetUp() override {
    EngineVoiceLine::SetUp();
    kx::testing::App();
    ResetStateRecords();
    ForgetAbsentDefaults();
    // The program's side works on the engine's data folder.
    savedDataPath_ = kx::DataPath;
    kx::DataPath = kxtest::KxlibDataFolder();
    kx::MainIni = std::make_unique<kx::TIniFile>(kx::DataPath + "movrafax.ini");
    savedSink_ = SendLineCommand;
    SendLineCommand = [](std::string_view, int) {};
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrYes;
    });
    greeting_ = folder_.path() + "/greeting.wav";
    other_ = folder_.path() + "/other.wav";
    ASSERT_TRUE(Sox(greeting_, 1));
    ASSERT_TRUE(Sox(other_, 2));
    platform::IniFile ini(kx::DataPath + "movrafax.ini");
    for (const auto& [section, key, value] : kxtest::SettingsRows{
             {"MovraDrv1", "ResetSpeed", "19200"}, {"Voice1", "UseKXFunctions", "1"},
             {"Voice1", "AnswRepl", greeting_}, {"Receive1", "Rings", "2"}})
      ASSERT_TRUE(ini.WriteString(section, key, value));
  }
  void TearDown() override {
    // The ring sound the line played on the PC ends with the test.
    StopRingSound();
    EngineVoiceLine::TearDown();
    kx::SetMessageBoxDouble({});
    SendLineCommand = savedSink_;
    kx::MainIni.reset();
    kx::DataPath = savedDataPath_;
    ForgetAbsentDefaults();
    ResetStateRecords();
  }
  static bool Sox(const std::string& file, int seconds) {
    return std::system(("sox -n -r 8000 -b 16 -c 1 " + file + " synth " + std::to_string(seconds) +
                        " sine 300:900 vol 0.5")
                           .c_str()) == 0;
  }
  // The dialog opened on the file, `edit` done on the page named, then OK.
  void InTheDialog(const char* page, const std::function<void(TParamDialog&)>& edit) {
    testing::NoHost host;
    ASSERT_NO_FATAL_FAILURE(testing::EditOnPage(host, page, edit, boxes_));
  }
  template <typename T>
  static T* C(TParamDialog& dialog, const char* name) {
    T* control = dialog.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // The line waits for calls; the call rings with the caller's number between the first rings.
  void OneCall(int rings, const std::string& number, const kxtest::SettingsRows& more = {}) {
    kxtest::SettingsRows rows = {{"Voice1", "AnswerMode", std::to_string(kGreetAndRecord)},
                                 {"Receive1", "RecTime", "3"},
                                 {"MovraDrv1", "WithoutAonPause", "0"}};
    rows.insert(rows.end(), more.begin(), more.end());
    StartLine(rows);
    StartLineThread(ctx_, kCmdWaitForCalls);
    ASSERT_TRUE(Sim().WaitForCommand(model_.callerIdOn, 20000)) << EngineLog();
    modemsim::RingPlan plan;
    plan.rings = rings;
    plan.intervalMs = 2500;
    plan.firstAfterMs = 1500;
    plan.withCallerId = true;
    plan.callerId.number = number;
    Sim().Ring(plan);
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }, std::chrono::seconds(90))) << EngineLog();
  }
  static std::string Text(const char* field, size_t size) {
    return platform::Cp1251ToUtf8(std::string_view(field, strnlen(field, size)));
  }

  std::string greeting_, other_;
  std::vector<std::string> boxes_;

 private:
  std::string savedDataPath_;
  TLineCommandSink savedSink_;
};

TEST_F(CallerPagesOnTheLine, ASubstitutionRuleForTheCallerPlaysItsOwnGreeting) {
  ASSERT_NO_FATAL_FAILURE(InTheDialog("shAON4", [this](TParamDialog& d) {
    QTest::mouseClick(C<QPushButton>(d, "bbAdd"), Qt::LeftButton);
    QTest::keyClicks(C<QLineEdit>(d, "edSubstPhone"), "5551234");
    C<QCheckBox>(d, "cbSubstRepl")->setChecked(true);
    C<QLineEdit>(d, "edReplNew")->setText(QString::fromStdString(other_));
    QTest::mouseClick(C<QPushButton>(d, "bbApply"), Qt::LeftButton);
  }));
  std::string file;
  ASSERT_TRUE(kx::ReadWholeFile(kx::DataPath + "redefine.ini", file));
  EXPECT_EQ(file, "5551234=REP=\"" + other_ + "\"\r\n");

  OneCall(6, "5551234");
  const std::string log = EngineLog();
  // Two seconds of the rule's greeting, not the line's one.
  EXPECT_NEAR(static_cast<double>(Sim().PlayedSamples().size()), 16000.0, 600.0) << log;
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u) << log;
  EXPECT_EQ(Text(records[0].Phone, sizeof records[0].Phone), "[5551234]");
}

TEST_F(CallerPagesOnTheLine, TheGreetingChosenOnTheFilesPageIsWhatTheCallerHears) {
  struct Kept {
    std::function<bool(int, std::string&)> select = TServiceFilesPage::SelectFile;
    ~Kept() { TServiceFilesPage::SelectFile = select; }
  } kept;
  // The user's choice in the open dialog: the other greeting, of two seconds.
  TServiceFilesPage::SelectFile = [this](int kind, std::string& name) {
    EXPECT_EQ(kind, 5);
    name = other_;
    return true;
  };
  ASSERT_NO_FATAL_FAILURE(InTheDialog("shFol1", [](TParamDialog& d) {
    auto* greeting = C<QCheckBox>(d, "cbRepl1");
    if (!greeting->isChecked()) QTest::mouseClick(greeting, Qt::LeftButton, {}, QPoint(8, greeting->height() / 2));
    QTest::mouseClick(C<QPushButton>(d, "btnScript3"), Qt::LeftButton);
  }));
  // The line's answer mode as the dialog stored it: the greeting's switch among its bits.
  const std::string mode = platform::IniFile(kx::DataPath + "movrafax.ini").ReadString("Voice1", "AnswerMode", "", 16);
  ASSERT_FALSE(mode.empty());
  EXPECT_NE(std::stoi(mode) & 0x4, 0);
  OneCall(6, "5551234", {{"Voice1", "AnswerMode", std::to_string(std::stoi(mode) | kGreetAndRecord)}});
  const std::string log = EngineLog();
  EXPECT_NEAR(static_cast<double>(Sim().PlayedSamples().size()), 16000.0, 600.0) << log;
}

// The phonebooks of the test: the caller 5551234 is on the black list.
int32_t BlackListSearch(const char* number, char* bookPath, TAbonRecord* record, int32_t listMode) {
  if (listMode != 1 || std::string(number) != "[5551234]") return -1;
  std::strcpy(bookPath, "/books/black.bkx");
  *record = TAbonRecord{};
  return 1;
}

TEST_F(CallerPagesOnTheLine, TheBlackListChosenOnItsPageLeavesTheCallerUnanswered) {
  gLibraries.searchAbonent = &BlackListSearch;
  ASSERT_NO_FATAL_FAILURE(InTheDialog("shAON3", [](TParamDialog& d) {
    // On the button's mark: a wide button takes clicks on its mark and text only.
    auto* black = C<QRadioButton>(d, "rbFilterMode1");
    QTest::mouseClick(black, Qt::LeftButton, {}, QPoint(8, black->height() / 2));
    EXPECT_TRUE(black->isChecked());
  }));
  EXPECT_EQ(platform::IniFile(kx::DataPath + "movrafax.ini").ReadString("Voice", "FilterMode", "", 16), "1");
  OneCall(3, "5551234");
  const std::string log = EngineLog();
  EXPECT_FALSE(Sim().WaitForCommand("ATA", 10)) << log;
  EXPECT_EQ(Sim().PlayedSamples().size(), 0u) << log;
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u) << log;
  EXPECT_EQ(records[0].Result, 77) << "refused by the black list";
}

}  // namespace
}  // namespace movrafax
