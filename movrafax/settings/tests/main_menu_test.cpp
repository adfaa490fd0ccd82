// The main window's menu and its settings entry, as a user meets them offscreen: F2 or the menu
// opens the settings dialog; OK stores what changed and tells the line's engine, Cancel changes
// nothing. A line record made here stands in for the engine. Grabs of the window with its menu and
// of the open menu are kept in test-artifacts/.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/common/lang_unit.h"
#include "shared_records/line_record.h"
#include "movrafax/language_switch.h"
#include "movrafax/main_face.h"
#include "movrafax/main_window.h"
#include "movrafax/settings/modem_fax_settings.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "movrafax/tests/widget_driving.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

// Gives each test a shown, active main window over a line record of its own. The record's command
// text is what the tests read to learn whether the engine was told anything.
class MainMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    Objects();
    kx::testing::App();
    std::filesystem::create_directories(data_);
    movrafax::testing::RegisterSuite(registry_, data_);
    ASSERT_TRUE(record_.Create(LineRecordName(1, false), sizeof(LineRecord)));
    Record()->engineWindow = 77;  // an engine serves the line: commands wait in the record
    // The double captures this fixture, answers No to each box and keeps its text. It is installed
    // before the window is created, so a box raised during the start cannot stop the test.
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrNo;
    });
    SetModemDeviceFolders(data_ + "dev", data_ + "tty");
    TKXForm1::OpenSettingsDialog = &ShowSettingsDialog;
    form_ = std::make_unique<TKXForm1>();
    ASSERT_TRUE(form_->FormCreate({}));
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    // Clears whatever the start left in the record, so that a "/c" found later can only come from
    // what the test did.
    std::memset(Record()->engineCommandText, 0, sizeof Record()->engineCommandText);
  }
  // Runs even when an assertion in SetUp failed, hence the check of `form_`. The window goes
  // first, while its hooks are still in place; then the hooks are cleared, because they are
  // process-wide and the message box double would otherwise point at a destroyed fixture.
  void TearDown() override {
    if (form_) form_->close();
    form_.reset();
    TKXForm1::OpenSettingsDialog = nullptr;
    SetModemDeviceFolders("", "");
    kx::SetMessageBoxDouble({});
  }
  LineRecord* Record() const { return static_cast<LineRecord*>(record_.data()); }
  std::string CommandText() const {
    // The read is bounded by the array, so a text that fills it without a closing zero does not
    // run past its end.
    return std::string(Record()->engineCommandText, strnlen(Record()->engineCommandText, sizeof Record()->engineCommandText));
  }
  // The raw bytes of the settings file; a file that does not exist gives an empty string.
  std::string Ini() const {
    std::ifstream in(data_ + "movrafax.ini", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Runs `drive` on the settings dialog once `open` has opened it; false when none opened.
  template <class Open, class Drive>
  bool WithSettingsDialog(Open open, Drive drive) {
    return testing::WithModal<TParamDialog>(open, drive);
  }

  static platform::testing::IsolatedObjects& Objects() { return platform::testing::ProcessObjects(); }
  // The order of these members matters: the paths are built from `folder_`, and the environment
  // variable from `registry_`, so each must be declared after what it uses.
  platform::testing::TempFolder folder_;
  std::string data_ = folder_.path() + "/data/";
  std::string registry_ = folder_.path() + "/registry.ini";
  platform::testing::ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  platform::SharedMemory record_;
  std::unique_ptr<TKXForm1> form_;
  std::vector<std::string> boxes_;
};

TEST_F(MainMenu, TheFileMenuOffersTheSettingsDialogWithItsShortcut) {
  auto* bar = form_->findChild<QMenuBar*>("MainMenu1");
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(bar->actions().isEmpty());
  QMenu* file = bar->actions().front()->menu();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(bar->actions().front()->text(), "&Файл");
  std::vector<std::string> items;
  for (QAction* action : file->actions())
    if (!action->isSeparator()) items.push_back(action->text().toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"&Мастер подготовки сообщения...", "&Передать сообщение...",
                                             "&Настройка...", "&Выход"}));
  auto* setup = form_->findChild<QAction*>("ActionSetup");
  ASSERT_NE(setup, nullptr);
  EXPECT_TRUE(setup->isEnabled());
  EXPECT_EQ(setup->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_EQ(setup->statusTip(), "Настройка параметров программы");
  EXPECT_GT(form_->Face()->MachineRect().top(), bar->geometry().bottom()) << "the menu covers none of the machine";

  EXPECT_FALSE(kx::testing::SaveGrab(*form_, "main_window_menu").empty());
  // popup returns at once, unlike exec, so the open menu can be grabbed from here. It is placed
  // just under the menu bar.
  file->popup(form_->mapToGlobal(QPoint(0, bar->height())));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  EXPECT_FALSE(kx::testing::SaveGrab(*file, "main_window_file_menu").empty());
  file->close();
}

TEST_F(MainMenu, OkInTheDialogOpenedByF2StoresTheChangeAndTellsTheEngine) {
  ASSERT_TRUE(WithSettingsDialog([&] { QTest::keyClick(form_.get(), Qt::Key_F2); },
                                 [&](TParamDialog& dialog) {
                                   auto* connect = dialog.findChild<QSpinBox*>("sedConnect");
                                   ASSERT_NE(connect, nullptr);
                                   connect->setValue(47);
                                   dialog.accept();
                                 }));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // OK has to reach three places: the settings file, the line block in memory and the command text
  // for the engine. The command is still there to read because no real engine takes it.
  EXPECT_NE(Ini().find("WaitConnect=47"), std::string::npos) << Ini();
  EXPECT_EQ(CurrentLineBlock.WaitConnect, 47);
  EXPECT_NE(CommandText().find("/c"), std::string::npos) << CommandText();
}

TEST_F(MainMenu, CancelInTheDialogOpenedFromTheMenuChangesNothing) {
  const std::string before = Ini();
  auto* setup = form_->findChild<QAction*>("ActionSetup");
  ASSERT_NE(setup, nullptr);
  ASSERT_TRUE(WithSettingsDialog([&] { setup->trigger(); },
                                 [&](TParamDialog& dialog) {
                                   auto* connect = dialog.findChild<QSpinBox*>("sedConnect");
                                   ASSERT_NE(connect, nullptr);
                                   connect->setValue(99);
                                   dialog.reject();
                                 }));
  EXPECT_EQ(Ini().find("WaitConnect=99"), std::string::npos) << Ini();
  EXPECT_EQ(CommandText().find("/c"), std::string::npos) << CommandText();
}

// While the line-state label counts the rings of a call it leads, with a click, to the page that
// sets the rings the line waits for; outside a call the same click opens nothing.
TEST_F(MainMenu, TheRingCountOnThePanelOpensTheAnswerSettings) {
  // An empty `page` means the caption is not compared; the page's object name is checked for both
  // languages.
  struct TCase {
    const char* language;
    const char* hint;
    const char* page;
  };
  // Both passes use the same window. The language goes through the settings file: it is written
  // there, then ReloadLanguage takes it up.
  for (const TCase& c : {TCase{"Russian", "Настроить", "Прием — Автоматический"}, TCase{"English", "Set up", ""}}) {
    SCOPED_TRACE(c.language);
    if (std::string(c.language) == "English")
      std::filesystem::copy_file(std::string(KX_PROGRAM_DIR) + "/English.lng", data_ + "English.lng",
                                 std::filesystem::copy_options::overwrite_existing);
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", c.language);
    form_->ReloadLanguage(false);
    // The first pass leaves the record in a ringing state, so the idle state is set again before
    // the idle click is tried.
    Record()->lineState = 0;
    Record()->statusCode = 0;
    // Calling the timer's slot directly brings the record's new state to the panel without waiting
    // for a tick.
    form_->timerModemTimer();
    QLabel* line2 = form_->Face()->Label("Label_Line2");
    ASSERT_NE(line2, nullptr);
    QTest::mouseClick(line2, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "an idle line's label opens nothing";

    Record()->lineState = 1;
    // The ring count is carried as an offset from 384: 386 stands for two rings, and the label
    // must then contain a 2.
    Record()->statusCode = 384 + 2;
    form_->timerModemTimer();
    EXPECT_NE(line2->text().toStdString().find('2'), std::string::npos) << line2->text().toStdString();
    EXPECT_EQ(line2->toolTip().toStdString(), c.hint);
    EXPECT_EQ(line2->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(kx::testing::SaveGrab(*form_, std::string("main_window_ring_count_") + c.language).empty());

    std::string pageShown, captionShown;
    // The click may not return until the dialog closes, so the dialog is inspected and rejected
    // from a timer that fires inside its event loop. Ticks before it opens do nothing.
    QTimer drive;
    QObject::connect(&drive, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<TParamDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // Stopped before the grab, so that events handled there cannot enter this slot again; the
      // stopped timer is also what the wait below looks for.
      drive.stop();
      pageShown = dialog->ActivePage() ? dialog->ActivePage()->objectName().toStdString() : "";
      captionShown = dialog->PageCaption().toStdString();
      EXPECT_FALSE(kx::testing::SaveGrab(*dialog, std::string("settings_from_ring_count_") + c.language).empty());
      dialog->reject();
    });
    drive.start(20);
    // This value outlives a pass. Without the reset, a node left by the Russian pass could be the
    // reason the English one lands on the right page.
    LastSettingsNode = -1;
    QTest::mouseClick(line2, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !drive.isActive(); }, 10000)) << "the click opened no settings";
    EXPECT_EQ(pageShown, "shRec1");
    if (*c.page) {
      EXPECT_EQ(captionShown, c.page);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  // The language is process-wide, and another test here expects the Russian menu, so it is put
  // back and the loaded language file dropped.
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

TEST_F(MainMenu, ANewLanguageRetitlesTheWindowAndTellsTheOtherPrograms) {
  std::filesystem::copy_file(std::string(KX_PROGRAM_DIR) + "/English.lng", data_ + "English.lng");
  // As a start with the file there would have noted.
  NoteLanguageFiles();
  std::vector<uint32_t> logBook;
  // Stands in for another program's main window. It notes only the language message and hands each
  // message on to the default procedure.
  const platform::WindowId sibling = platform::CreateWindow(
      "TMainWindowLB", "MovraFax: Журнал", [&](platform::WindowId window, uint32_t message, uint64_t wParam, int64_t lParam) {
        if (message == WM_LANGUAGE_CHANGED) logBook.push_back(message);
        return platform::DefWindowProc(window, message, wParam, lParam);
      });
  ASSERT_TRUE(WithSettingsDialog([&] { QTest::keyClick(form_.get(), Qt::Key_F2); },
                                 [&](TParamDialog& dialog) {
                                   auto* box = dialog.findChild<QComboBox*>("cbLang");
                                   ASSERT_NE(box, nullptr);
                                   // isHidden tells whether the box itself was hidden; isVisible
                                   // would also be false when the box merely sits on a page not
                                   // shown now.
                                   ASSERT_FALSE(box->isHidden());
                                   box->setCurrentIndex(box->findText("English"));
                                   dialog.accept();
                                 }));
  EXPECT_NE(Ini().find("Language=English"), std::string::npos) << Ini();
  auto* bar = form_->findChild<QMenuBar*>("MainMenu1");
  ASSERT_NE(bar, nullptr);
  // Each with its own underlined letter.
  EXPECT_EQ(bar->actions().front()->text(), "&File");
  EXPECT_EQ(form_->findChild<QAction*>("ActionSetup")->text(), "S&ettings...");
  EXPECT_EQ(form_->findChild<QAction*>("ActionExit")->text(), "E&xit");
  std::vector<std::string> menus;
  for (QAction* menu : bar->actions()) menus.push_back(menu->text().toStdString());
  EXPECT_EQ(menus, (std::vector<std::string>{"&File", "V&iew", "A&pplications", "&Tools", "&Help"}));
  // The ampersand is removed because only the wording is compared here, not the underlined letter.
  EXPECT_EQ(form_->findChild<QAction*>("ActionCallTip")->text().remove('&'), "Tip of the day")
      << "the view actions follow the language too";
  EXPECT_FALSE(LanguageSwitched);
  // The sibling's messages arrive only when this thread dispatches them, so the condition itself
  // pumps the queue, for up to five seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    int exitCode = 0;
    platform::DispatchPendingMessages(&exitCode);
    return !logBook.empty();
  }, 5000));
  EXPECT_FALSE(kx::testing::SaveGrab(*form_, "main_window_menu_English").empty());
  // The window's procedure refers to `logBook`, a local of this test, so the window must be gone
  // before the test returns.
  platform::DestroyWindow(sibling);
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
  NoteLanguageFiles();
}

}  // namespace
}  // namespace movrafax
