// The main window's view actions on the real program and engine, driven from the keyboard: Alt+A
// with the tip of automatic answering, Ctrl+T with the application tree's panel, F4 with the text
// editor, the tip of the day, and the label of the switches' modes, grabbed in both languages.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include "client/common/desktop_app.h"
#include "client/common/gen_tips_box.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/application_tree.h"
#include "movrafax/main_texts.h"
#include "movrafax/main_window.h"
#include "movrafax/mode_label.h"
#include "movrafax/state_records.h"
#include "movrafax/switches.h"
#include "movrafax/tests/run_support.h"
#include "platform/ini/ini.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

// Starts the real main window in a data folder of its own for each test, sends it keys or method
// calls, and compares its widgets, the program's global records and what the doubles have
// recorded. SetUp writes the settings first, then puts doubles in place of the message box and the
// tip hooks, then creates the form and waits for its engine. TearDown closes the form while the
// doubles are still in place, and then waits for the engine to end. The recording vectors already
// hold whatever the start-up added.
class WindowActions : public ::testing::Test {
 protected:
  // One runtime folder and namespace for the process: the window's layer keeps them.
  static platform::testing::IsolatedObjects& Objects() { return platform::testing::ProcessObjects(); }
  void SetUp() override {
    Objects();
    kx::testing::App();
    fs::create_directories(data_);
    movrafax::testing::RegisterSuite(registry_, data_);
    editorLog_ = data_ + "editor.log";
    editor_ = data_ + "editor.sh";
    std::ofstream(editor_) << "#!/bin/sh\necho started >> '" << editorLog_ << "'\n";
    fs::permissions(editor_, fs::perms::owner_all);
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("Receive1", "AutoReceive", "0");
      e.WriteString("User", "NotePad", editor_);
      e.WriteString("User", "Language", language_);
      e.WriteString("History", "MainWindowWidth", "741");  // not the first run: no settings dialog
      // The close with automatic answering on: the hidden tip's last answer No ends the engine.
      e.WriteString("Tips", "HideTips2", "1");
      e.WriteString("Tips", "LastRes2", "7");
    });
    if (language_ == "English") fs::copy_file(std::string(KX_PROGRAM_DIR) + "/English.lng", data_ + "English.lng");
    // Boxes are answered No at once, since nobody is there to close them; the texts are kept for
    // the failure messages.
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrNo;
    });
    // The tip hooks are global and the functions set below capture this, so TearDown has to put
    // the saved ones back before the fixture is gone.
    saved_ = TipHooks;
    TipHooks.box = [this](int32_t tip, int32_t, int32_t, const std::string& text) {
      tips_.emplace_back(tip, text);
      return 6;
    };
    TipHooks.sound = [this](int sound) { sounds_.push_back(sound); };
    form_ = std::make_unique<TKXForm1>();
    form_->OnSplashText = [this](const std::string& text) { splashTexts_.push_back(text); };
    ASSERT_TRUE(form_->FormCreate({})) << ::testing::PrintToString(boxes_);
    form_->show();
    form_->activateWindow();
    // Qt gives a window's shortcuts their keys only while that window is active, so the key
    // presses of the tests depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    // The engine has taken the line: the close's end command reaches it.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return PerLineGui(1)->LineView && PerLineGui(1)->LineView->engineWindow != 0; }, 30000));
  }
  void TearDown() override {
    // The engine has taken the last command: the close's end command is not written over it.
    (void)QTest::qWaitFor([] { return !CurrentLineRecord || CurrentLineRecord->commandPending == 0; }, 10000);
    // The form may still be null when SetUp broke off early, as gtest runs TearDown after a fatal
    // failure there too. After the tree test this is a second close.
    if (form_) form_->close();
    form_.reset();
    // Restored after the form is destroyed, so that tips asked for during the close still reach
    // the doubles.
    TipHooks = saved_;
    kx::SetMessageBoxDouble({});
    EXPECT_TRUE(WaitFor([] { return testing::OurEngines().empty(); }, std::chrono::seconds(30)))
        << "the engine ends with the window; " << ::testing::PrintToString(boxes_);
  }

  // Comes first among the members: the paths and environment values below are built from it, and
  // it is destroyed after them.
  platform::testing::TempFolder folder_;
  std::string data_ = folder_.path() + "/data/";
  std::string registry_ = folder_.path() + "/registry.ini";
  platform::testing::ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  platform::testing::ScopedEnv telephony_{"KX_TELEPHONY_FILE", folder_.path() + "/no-telephony.ini"};
  // Qt reads this when the application object is made, so it is set as a member, before SetUp
  // calls App().
  platform::testing::ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
  platform::testing::ScopedEnv display_{"DISPLAY", std::nullopt};
  platform::testing::ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  std::string language_ = "Russian";
  std::string editor_, editorLog_;
  std::unique_ptr<TKXForm1> form_;
  TTipHooks saved_;
  std::vector<std::pair<int, std::string>> tips_;
  std::vector<int> sounds_;
  std::vector<std::string> boxes_;
  std::vector<std::string> splashTexts_;
};

TEST_F(WindowActions, StartUpWritesItsStepsOnTheSplashAndClearsItAtTheEnd) {
  // The list was filled during SetUp; the body sends nothing. The comparison is exact, so a new,
  // missing or reordered step fails here, and the empty text at the end is the one that clears the
  // splash.
  EXPECT_EQ(splashTexts_, (std::vector<std::string>{"Подготовка...", "Инициализация TAPI...", "Загрузка скина...",
                                                    "Почти все готово...", ""}));
}

TEST_F(WindowActions, AltAShowsTipOneHundredTwoWhenAnsweringGoesOnAndTheCheckFollows) {
  auto* action = form_->findChild<QAction*>("ActionAuto");
  ASSERT_NE(action, nullptr);
  EXPECT_FALSE(action->isChecked());
  QTest::keyClick(form_.get(), Qt::Key_A, Qt::AltModifier);
  EXPECT_TRUE(CurrentLineBlock.AutoReceive);
  EXPECT_TRUE(action->isChecked());
  ASSERT_EQ(tips_.size(), 1u);
  EXPECT_EQ(tips_[0].first, 102);
  EXPECT_EQ(tips_[0].second, "Режим автоматического ответа на звонок включен. Настроить число звонков для ответа можно "
                             "на вкладке \"Прием — Автоматический\".");
  QTest::keyClick(form_.get(), Qt::Key_A, Qt::AltModifier);
  EXPECT_FALSE(CurrentLineBlock.AutoReceive);
  EXPECT_FALSE(action->isChecked());
  EXPECT_EQ(tips_.size(), 1u) << "switching off shows no tip";

  // The user asked never to see it again: the last answer, no box and no sound.
  platform::IniFile(data_ + "movrafax.ini").Update([](platform::IniEditor& e) {
    // Written while the window runs, so the test also needs the tip to look up its settings when
    // it is due and not just at start-up.
    e.WriteString("Tips", "HideTips102", "1");
    e.WriteString("Tips", "LastRes102", "6");
  });
  const size_t soundsBefore = sounds_.size();
  QTest::keyClick(form_.get(), Qt::Key_A, Qt::AltModifier);
  EXPECT_TRUE(CurrentLineBlock.AutoReceive);
  EXPECT_EQ(tips_.size(), 1u);
  // Counts sound 7 from the last key press on: with 3 sounds noted before it, the search begins at
  // index 3.
  EXPECT_EQ(std::count(sounds_.begin() + static_cast<long>(soundsBefore), sounds_.end(), 7), 0);
  // The double answers boxes silently, so one that opened is turned into a failure with its text.
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
}

TEST_F(WindowActions, CtrlTHidesAndShowsTheApplicationTreeAndTheCloseKeepsTheChoice) {
  auto* panel = form_->findChild<QWidget*>("PanelControl");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->isVisible());
  QWidget* machine = form_->findChild<QWidget*>("imFax2");
  ASSERT_NE(machine, nullptr);
  const int machineLeft = machine->x();
  QTest::keyClick(form_.get(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_LT(machine->x(), machineLeft) << "the machine moves into the room the tree left";
  kx::testing::SaveGrab(*form_, "movrafax_tree_hidden");
  form_->close();
  EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("History", "ShowKXLeftPanel", ""), "0");
}

TEST_F(WindowActions, F4StartsTheEditorOfTheSettingsOnlyWhileItExists) {
  auto* action = form_->findChild<QAction*>("ActionEditor");
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(action->isEnabled());
  QTest::keyClick(form_.get(), Qt::Key_F4);
  // The editor runs as a process of its own, so its log may appear a little after the key press.
  EXPECT_TRUE(WaitFor([&] { return fs::exists(editorLog_); }, std::chrono::seconds(5)));
  fs::remove(editor_);
  // The setting still names the script: the action goes off because the file is gone, not because
  // the path is empty.
  MainWorkBlock.EditorPath = editor_;
  form_->UpdateEditorAction();
  EXPECT_FALSE(action->isEnabled());
}

TEST_F(WindowActions, TheTipOfTheDayOpensOnceARunWhenTheLanguageHasATipFile) {
  const std::string programs = data_ + "programs/";
  fs::create_directories(programs);
  std::ofstream(programs + "russian.tip") << "First tip\r\nSecond tip\r\n";
  const std::string kept = kx::ProgramPath;
  kx::ProgramPath = programs;
  form_->ShowTipOfTheDay();
  kx::TGenTipsBox* box = kx::TGenTipsBox::Current();
  ASSERT_NE(box, nullptr);
  box->close();
  // The closed box is deleted through a posted event. Delivering it here makes Current() null,
  // without which the last check could not tell an old box from a new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(kx::TGenTipsBox::Current(), nullptr);
  form_->ShowTipOfTheDay();
  EXPECT_EQ(kx::TGenTipsBox::Current(), nullptr) << "shown already in this run";
  kx::ProgramPath = kept;
}

class WindowActionsInEnglish : public WindowActions {
 protected:
  // Runs before SetUp, which then writes English to the settings and copies English.lng to the
  // data folder.
  WindowActionsInEnglish() { language_ = "English"; }
};

// The label of the switches' modes: manual sending, automatic scheduling, and back.
void ExpectModeLabels(TKXForm1& form, const std::string& language, const std::string& manual,
                      const std::string& schedule) {
  auto* label = form.findChild<QLabel*>("lbDemo");
  ASSERT_NE(label, nullptr);
  form.TakeHandoverSwitches({"/MS"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return label->isVisible(); }, 3000));
  EXPECT_EQ(label->text().toStdString(), manual);
  kx::testing::SaveGrab(form, "movrafax_manual_send_mode_" + language);
  form.TakeHandoverSwitches({"/AS"});
  // Waits for the text, as the label is visible already. Manual sending is still on here, so the
  // scheduling text takes precedence over it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return label->text().toStdString() == schedule; }, 3000));
  EXPECT_TRUE(label->isVisible());
  // A trailing minus switches a mode off; the label hides once both are off.
  form.TakeHandoverSwitches({"/AS-"});
  form.TakeHandoverSwitches({"/MS-"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return !label->isVisible(); }, 3000)) << "no mode and no demonstration: hidden";
}

TEST_F(WindowActions, TheModeLabelNamesTheSwitchesModes) {
  ExpectModeLabels(*form_, "ru", "Режим передачи при установленном соединении",
                   "Режим автоматического помещения заданий в расписание");
}

TEST_F(WindowActionsInEnglish, TheModeLabelNamesTheSwitchesModes) {
  ExpectModeLabels(*form_, "en", "Sending into an established connection", "Jobs go into the schedule automatically");
}

}  // namespace
}  // namespace movrafax
