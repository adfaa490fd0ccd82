// The main window's tool bar under the menu: the actions used most, hidden and shown again from
// the View menu with the choice kept, and the stand-alone mode's button for a modem with its own
// clock or memory, which tells the engine what the Tools menu's item tells it.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>

#include <string>

#include "client/common/lang_unit.h"
#include "client/common/tests/widgets_test_support.h"
#include "movrafax/main_face.h"
#include "movrafax/tests/main_window_fixture.h"

namespace movrafax {
namespace {

using ToolBar = testing::TMainWindowFixture;

TEST_F(ToolBar, TheToolBarSitsAboveTheMachineAndTheViewMenuHidesIt) {
  auto* bar = form_->findChild<QToolBar*>("ToolBar1");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  for (const char* button : {"tbSend", "tbOpen", "tbVoice", "tbPhoneBook", "tbLogBook", "tbView", "tbScriptEd", "sbAuto1",
                             "tbFwd", "tbSetup"}) {
    auto* key = bar->findChild<QToolButton*>(button);
    ASSERT_NE(key, nullptr) << button;
    EXPECT_TRUE(key->isVisible()) << button;
    EXPECT_FALSE(key->icon().isNull()) << button;
  }
  // Automatic answering's button shows its state and switches it as Alt+A does.
  auto* autoKey = bar->findChild<QToolButton*>("sbAuto1");
  const bool answering = CurrentLineBlock.AutoReceive;
  EXPECT_EQ(autoKey->isChecked(), answering);
  answer_ = kx::mrOk;
  QTest::mouseClick(autoKey, Qt::LeftButton);
  EXPECT_EQ(CurrentLineBlock.AutoReceive, !answering);
  EXPECT_EQ(autoKey->isChecked(), !answering);
  boxes_.clear();
  const auto barBottom = [&] { return bar->mapTo(form_.get(), QPoint(0, bar->height())).y(); };
  EXPECT_GE(form_->Face()->MachineRect().top(), barBottom()) << "the tool bar covers none of the machine";
  auto* tree = form_->findChild<QWidget*>("PanelControl");
  ASSERT_NE(tree, nullptr);
  EXPECT_GE(tree->geometry().top(), barBottom()) << "nor of the tree";

  std::filesystem::copy_file(std::string(KX_PROGRAM_DIR) + "/English.lng", data_ + "English.lng",
                             std::filesystem::copy_options::overwrite_existing);
  auto* shown = form_->findChild<QAction*>("NToolBar");
  ASSERT_NE(shown, nullptr);
  for (const auto& [language, caption] : {std::pair{"English", "Tool bar"}, std::pair{"Russian", "Панель кнопок"}}) {
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", language);
    form_->ReloadLanguage(false);
    EXPECT_EQ(shown->text().remove('&').toStdString(), caption);
    EXPECT_FALSE(kx::testing::SaveGrab(*form_, std::string("main_window_tool_bar_") + language).empty());
    auto* view = form_->findChild<QMenu*>("NView");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->actions().contains(shown));
    view->popup(form_->mapToGlobal(QPoint(40, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    EXPECT_FALSE(kx::testing::SaveGrab(*view, std::string("main_window_view_menu_") + language).empty());
    view->close();
  }

  const int machineTop = form_->Face()->MachineRect().top();
  shown->trigger();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_LT(form_->Face()->MachineRect().top(), machineTop) << "the machine takes the room back";
  form_->SaveWindowState();
  EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("History", "ShowToolBar", ""), "0");
  // The next start keeps it hidden.
  form_->close();
  form_.reset();
  form_ = std::make_unique<TKXForm1>();
  ASSERT_TRUE(form_->FormCreate({}));
  form_->show();
  EXPECT_FALSE(form_->findChild<QToolBar*>("ToolBar1")->isVisible());
  form_->findChild<QAction*>("NToolBar")->trigger();
  EXPECT_TRUE(form_->findChild<QToolBar*>("ToolBar1")->isVisible());
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

// The status bar under the machine shows the long hint of what the mouse is over: a key of the
// machine, an item of a menu; the View menu hides it and the choice is kept.
TEST_F(ToolBar, TheStatusBarShowsTheHintOfWhatTheMouseIsOver) {
  auto* status = form_->findChild<QStatusBar*>("StatusBar");
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->isVisible());
  auto* tree = form_->findChild<QWidget*>("PanelControl");
  ASSERT_NE(tree, nullptr);
  EXPECT_LE(tree->geometry().bottom(), status->geometry().top()) << "the tree ends above the status bar";
  EXPECT_LE(form_->Face()->MachineRect().bottom(), status->geometry().top());

  std::filesystem::copy_file(std::string(KX_PROGRAM_DIR) + "/English.lng", data_ + "English.lng",
                             std::filesystem::copy_options::overwrite_existing);
  struct TCase {
    const char* language;
    const char* startHint;
    const char* item;
  };
  for (const TCase& c : {TCase{"Russian", " Начать прием факсимильного сообщения в ручном режиме (Ctrl+Enter)", "Строка состояния"},
                         TCase{"English", nullptr, "Status bar"}}) {
    SCOPED_TRACE(c.language);
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", c.language);
    form_->ReloadLanguage(false);
    TAnimatedImage* start = form_->Face()->Picture("Btn_Start");
    ASSERT_NE(start, nullptr);
    // The hint a control sends as the mouse enters it.
    QStatusTipEvent hover(start->statusTip());
    QCoreApplication::sendEvent(start, &hover);
    EXPECT_EQ(status->currentMessage(), " " + start->statusTip());
    if (c.startHint) {
      EXPECT_EQ(status->currentMessage().toStdString(), c.startHint);
    }
    // A menu item's hint, as the menu shows it when the mouse is on the item.
    auto* email = form_->findChild<QAction*>("ActionEmail");
    ASSERT_NE(email, nullptr);
    email->showStatusText(form_.get());
    EXPECT_EQ(status->currentMessage(), " " + email->statusTip());
    EXPECT_FALSE(kx::testing::SaveGrab(*form_, std::string("main_window_status_bar_") + c.language).empty());
    auto* shown = form_->findChild<QAction*>("NStatusBar");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text().remove('&').toStdString(), c.item);
  }
  const int machineTop = form_->Face()->MachineRect().top();
  form_->findChild<QAction*>("NStatusBar")->trigger();
  EXPECT_FALSE(status->isVisible());
  EXPECT_GT(form_->Face()->MachineRect().top(), machineTop) << "the machine stays in the middle of the larger room";
  form_->SaveWindowState();
  EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("History", "ShowStatusBar", ""), "0");
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

TEST_F(ToolBar, TheStandAloneButtonTellsTheEngineWhatTheModemKeeps) {
  struct TCase {
    int16_t chip;
    bool memory;
    const char* hint;
    const char* command;
  };
  for (const TCase& c : {TCase{70, false, "Установка параметров автономной работы", " /z"},
                         TCase{1, true, "Загрузить сообщения", " /u:7"}, TCase{1, false, "", ""}}) {
    SCOPED_TRACE(c.command);
    CurrentLineBlock.ModemChip = c.chip;
    PerLineGui(CurrentLine)->USROption = c.memory ? 0x80000000u : 0;
    std::memset(Record()->engineCommandText, 0, sizeof Record()->engineCommandText);
    // The tick notices the modem the engine has found.
    for (int i = 0; i < 18; ++i) form_->timerModemTimer();
    QCoreApplication::processEvents();
    auto* button = form_->findChild<QToolButton*>("tbKeltoProClock");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->isVisible(), *c.command != '\0');
    if (!button->isVisible()) continue;
    EXPECT_EQ(button->toolTip().toStdString(), c.hint);
    if (c.memory) {
      EXPECT_FALSE(kx::testing::SaveGrab(*form_->findChild<QToolBar*>("ToolBar1"), "main_window_tool_bar_stand_alone").empty());
    }
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Commands(), c.command);
  }
}

}  // namespace
}  // namespace movrafax
