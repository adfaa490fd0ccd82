// The first start of a new user, offscreen: a fresh data folder and a locale of the user's own. The
// program makes its folders, takes the locale's language, and every text it shows (menus, the line
// display's formats, the settings dialog's pages, the send wizard's sheets) comes from that
// language: no built-in Russian text and no "?key" mark of a missing key, and no key recorded as
// missing. A line record made here stands in for the engine. Grabs go to test-artifacts/.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/record_file.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/line_helpers.h"
#include "movrafax/main_face.h"
#include "movrafax/main_window.h"
#include "movrafax/send_wizard/send_dialog.h"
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

// A text the user of another language cannot read: a Cyrillic letter, or the mark "?key" that a
// text missing from the language file shows.
bool Foreign(const QString& text) {
  static const std::regex kMissingKey(R"((^|[|\s])\?[A-Za-z_][A-Za-z0-9_]+)");
  for (QChar c : text)
    if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF) return true;
  const std::string utf8 = text.toStdString();
  return std::regex_search(utf8, kMissingKey);
}

// Every text the widgets under `root` show or hint, with where it stands.
std::vector<std::string> ForeignTexts(QWidget& root) {
  std::vector<std::string> found;
  auto check = [&](const QObject* where, const QString& text) {
    if (Foreign(text)) found.push_back(where->objectName().toStdString() + ": " + text.toStdString());
  };
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.prepend(&root);
  for (QWidget* w : widgets) {
    check(w, w->windowTitle());
    check(w, w->toolTip());
    check(w, w->statusTip());
    if (auto* label = qobject_cast<QLabel*>(w)) check(w, label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) check(w, button->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) check(w, group->title());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) check(w, edit->placeholderText());
    if (auto* combo = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < combo->count(); ++i) check(w, combo->itemText(i));
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < tabs->count(); ++i) check(w, tabs->tabText(i));
    if (auto* tree = qobject_cast<QTreeWidget*>(w))
      for (QTreeWidgetItemIterator it(tree); *it; ++it) check(w, (*it)->text(0));
  }
  for (QAction* action : root.findChildren<QAction*>()) {
    check(action, action->text());
    check(action, action->toolTip());
    check(action, action->statusTip());
  }
  return found;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += "  " + text + "\n";
  return all;
}

class FirstStart : public ::testing::Test {
 protected:
  void SetUp() override {
    Objects();
    kx::testing::App();
    fs::create_directories(data_);
    testing::RegisterSuite(registry_, data_, false);
    ASSERT_TRUE(record_.Create(LineRecordName(1, false), sizeof(LineRecord)));
    Record()->engineWindow = 77;  // an engine serves the line: commands wait in the record
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return answer_;
    });
    SetModemDeviceFolders(data_ + "dev", data_ + "tty");
    TKXForm1::OpenSettingsDialog = &ShowSettingsDialog;
  }
  void TearDown() override {
    if (form_) form_->close();
    form_.reset();
    TKXForm1::OpenSettingsDialog = nullptr;
    SetModemDeviceFolders("", "");
    kx::SetMessageBoxDouble({});
    kx::LanguageName = "Russian";
    kx::SetLanguageFlags();
    kx::LangIni.reset();
  }
  // The window of a first start opens the settings dialog on its own, after tip 100: the dialog
  // is looked at (`onFirstRun_`) and closed, which stores what it shows.
  void Start() {
    form_ = std::make_unique<TKXForm1>();
    const bool fresh = Setting("MovraDrv1", "ResetSpeed") == "\x01";
    ASSERT_TRUE(form_->FormCreate({}));
    firstRunDialogs_ = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<TParamDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      ++firstRunDialogs_;
      if (onFirstRun_) onFirstRun_(*dialog);
      dialog->reject();
    });
    watch.start(20);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    if (fresh) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return firstRunDialogs_ > 0; }, 20000)) << "no settings dialog at the first start";
    }
    QTest::qWait(100);
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  std::function<void(TParamDialog&)> onFirstRun_;
  int firstRunDialogs_ = 0;
  LineRecord* Record() const { return static_cast<LineRecord*>(record_.data()); }
  std::string Setting(const std::string& section, const std::string& key) const {
    return platform::IniFile(data_ + "movrafax.ini").ReadString(section, key, "\x01");
  }
  // Runs `drive` on the modal dialog that `open` opens.
  static platform::testing::IsolatedObjects& Objects() { return platform::testing::ProcessObjects(); }
  platform::testing::TempFolder folder_;
  std::string data_ = folder_.path() + "/data/";
  std::string registry_ = folder_.path() + "/registry.ini";
  ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  ScopedEnv all_{"LC_ALL", std::nullopt};
  ScopedEnv messages_{"LC_MESSAGES", std::nullopt};
  ScopedEnv lang_{"LANG", "en_US.UTF-8"};
  platform::SharedMemory record_;
  std::unique_ptr<TKXForm1> form_;
  std::vector<std::string> boxes_;
  int answer_ = kx::mrNo;
};

TEST_F(FirstStart, AFreshDataFolderGetsItsFoldersAndTheLanguageOfTheLocale) {
  Start();
  // Tip 100, then the first-run dialog's advice when it finds no modem.
  ASSERT_EQ(boxes_.size(), 2u) << Joined(boxes_);
  for (const char* folder : {"In", "Out", "Service", "Spool", "Logs", "Temp"})
    EXPECT_TRUE(fs::is_directory(data_ + folder)) << folder;
  EXPECT_EQ(Setting("User", "Language"), "English");
  EXPECT_FALSE(fs::exists(data_ + "English.lng")) << "the suite's own file is read from the program folder";
  auto* bar = form_->findChild<QMenuBar*>("MainMenu1");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->actions().front()->text(), "&File");
  // The line display's date is the language's too.
  form_->timerModemTimer();
  EXPECT_FALSE(Foreign(QString::fromStdString(form_->Display().State().Line3))) << form_->Display().State().Line3;
  EXPECT_FALSE(form_->Display().State().Line3.empty());
}

// A new user is led to the set-up: tip 100, then the settings dialog that cannot be cancelled,
// whose every way out stores the line; the next start asks nothing.
TEST_F(FirstStart, TheFirstStartShowsTip100AndTheSettingsInFirstRunMode) {
  struct TCase {
    const char* lang;
    const char* tip;
    const char* grab;
  };
  for (const TCase& c : {TCase{"en_US.UTF-8", "Before you start, choose the modem", "movrafax_first_run_settings_english"},
                         TCase{"ru_RU.UTF-8", "Перед началом работы необходимо указать модем", "movrafax_first_run_settings_russian"}}) {
    SCOPED_TRACE(c.lang);
    ScopedEnv lang{"LANG", c.lang};
    fs::remove(data_ + "movrafax.ini");
    boxes_.clear();
    bool cancelEnabled = true;
    onFirstRun_ = [&](TParamDialog& dialog) {
      if (auto* cancel = dialog.findChild<QAbstractButton*>("CancelBtn")) cancelEnabled = cancel->isEnabled();
      EXPECT_FALSE(kx::testing::SaveGrab(dialog, c.grab).empty());
    };
    Start();
    EXPECT_EQ(firstRunDialogs_, 1);
    EXPECT_FALSE(cancelEnabled) << "the first run cannot be cancelled";
    ASSERT_EQ(boxes_.size(), 2u) << Joined(boxes_);
    EXPECT_EQ(boxes_[0].rfind(c.tip, 0), 0u) << boxes_[0];
    EXPECT_NE(Setting("MovraDrv1", "ResetSpeed"), "\x01") << "the closed dialog stored the line";
    EXPECT_NE(Setting("History", "FormColor"), "\x01");
    form_->close();
    form_.reset();
    boxes_.clear();
    Start();
    QTest::qWait(300);
    EXPECT_EQ(firstRunDialogs_, 0) << "the next start asks nothing";
    EXPECT_TRUE(boxes_.empty());
    form_->close();
    form_.reset();
    kx::LangIni.reset();
  }
}

TEST_F(FirstStart, ARussianLocaleKeepsTheBuiltInTexts) {
  ScopedEnv russian{"LANG", "ru_RU.UTF-8"};
  Start();
  EXPECT_EQ(Setting("User", "Language"), "Russian");
  EXPECT_EQ(form_->findChild<QMenuBar*>("MainMenu1")->actions().front()->text(), "&Файл");
}

TEST_F(FirstStart, EveryTextOfTheWindowTheSettingsAndTheWizardIsEnglish) {
  Start();
  form_->timerModemTimer();
  // The line display's formats: each phase the record can show.
  for (int32_t status : {0, 16, 32, 64, 160, 176, 259, 384, 385, 500, 502, 600}) {
    Record()->statusCode = status;
    Record()->lineState = status == 0 ? 0 : 2;
    if (const auto view = WT_ShowLineStatus(1, true)) {
      EXPECT_FALSE(Foreign(QString::fromStdString(view->text))) << status << ": " << view->text;
    }
  }
  Record()->statusCode = 0;
  Record()->lineState = 0;
  form_->timerModemTimer();
  EXPECT_EQ(Joined(ForeignTexts(*form_)), "") << "the main window";
  auto* bar = form_->findChild<QMenuBar*>("MainMenu1");
  ASSERT_NE(bar, nullptr);
  for (QAction* menu : bar->actions()) EXPECT_FALSE(Foreign(menu->text())) << menu->text().toStdString();
  EXPECT_FALSE(kx::testing::SaveGrab(*form_, "movrafax_first_start_english").empty());

  ASSERT_TRUE(testing::WithModal<TParamDialog>([&] { QTest::keyClick(form_.get(), Qt::Key_F2); }, [&](TParamDialog& dialog) {
    auto* tree = dialog.findChild<QTreeWidget*>("TreeView1");
    ASSERT_NE(tree, nullptr);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      tree->setCurrentItem(*it);
      QApplication::processEvents();
      EXPECT_EQ(Joined(ForeignTexts(dialog)), "") << "settings page " << (*it)->text(0).toStdString();
    }
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_FALSE(kx::testing::SaveGrab(dialog, "movrafax_settings_english").empty());
  }));

  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  bool wizardSeen = false;
  QTimer::singleShot(0, [&] {
    TSendDialog* shown = form_->SendDialog();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    TSendDialog& wizard = *shown;
    wizardSeen = true;
    EXPECT_EQ(Joined(ForeignTexts(wizard)), "") << "the wizard's first sheet";
    EXPECT_FALSE(kx::testing::SaveGrab(wizard, "movrafax_send_wizard_english").empty());
    auto* sheets = wizard.findChild<QStackedWidget*>("PageControl1");
    ASSERT_NE(sheets, nullptr);
    for (int sheet = 0; sheet < sheets->count(); ++sheet) {
      sheets->setCurrentIndex(sheet);
      QApplication::processEvents();
      EXPECT_EQ(Joined(ForeignTexts(wizard)), "") << "wizard sheet " << sheet;
    }
    wizard.reject();
  });
  QTest::keyClick(form_.get(), Qt::Key_F5);
  EXPECT_TRUE(wizardSeen);
  // No text was looked up that the language file lacks.
  std::string asked;
  kx::ReadWholeFile(data_ + "English.new", asked);
  EXPECT_EQ(asked, "") << "keys missing from English.lng were asked for";
}

TEST_F(FirstStart, YesToTheMissingFolderQuestionMakesTheFolderAndTheNextStartAsksNothing) {
  platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
    e.WriteString("Receive1", "RecPath", folder_.path() + "/gone/In/");
    e.WriteString("Send", "SendPath", folder_.path() + "/gone/Out/");
  });
  answer_ = kx::mrYes;
  Start();
  ASSERT_EQ(boxes_.size(), 4u) << "one question for each missing folder, then tip 100 and the modem advice";
  for (const auto& [section, key] : {std::pair{"Receive1", "RecPath"}, std::pair{"Send", "SendPath"}}) {
    const std::string folder = Setting(section, key);
    EXPECT_TRUE(fs::is_directory(folder)) << section << " " << key << " = " << folder;
  }
  form_->close();
  form_.reset();
  boxes_.clear();
  Start();
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

}  // namespace
}  // namespace movrafax
