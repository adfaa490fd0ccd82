// The stand-alone mode of a modem that keeps its own clock or messages, from the Tools menu of the
// main window: the engine is told " /z" or " /u:7"; another modem is offered nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <string>

#include "client/common/lang_unit.h"
#include "client/common/tests/widgets_test_support.h"
#include "movrafax/tests/main_window_fixture.h"

namespace movrafax {
namespace {

using StandAloneMode = testing::TMainWindowFixture;

// Opens the real Tools menu once for each pairing of modem chip and memory flag, clicks the item
// if it is visible, and reads the command the click left in the line record. The chip and the flag
// are set before the popup, since they decide whether the item shows and with which caption. The
// last part repeats the caption check in Russian.
TEST_F(StandAloneMode, TheToolsMenuTellsTheEngineWhatTheModemKeeps) {
  struct TCase {
    int16_t chip;
    bool memory;
    const char* caption;
    const char* command;
  };
  platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", "English");
  form_->ReloadLanguage(false);
  // The third case has both chip 70 and the memory flag: the chip decides, giving " /z" and not "
  // /u:7".
  for (const TCase& c : {TCase{70, false, "Stand-alone settings", " /z"}, TCase{1, true, "Load messages", " /u:7"},
                         TCase{70, true, "Stand-alone settings", " /z"}, TCase{1, false, "", ""}}) {
    SCOPED_TRACE(c.command);
    CurrentLineBlock.ModemChip = c.chip;
    PerLineGui(CurrentLine)->USROption = c.memory ? 0x80000000u : 0;
    // Cleared so that the command of the case before cannot pass for this one's; an untouched
    // record reads back as a single space.
    std::memset(Record()->engineCommandText, 0, sizeof Record()->engineCommandText);
    auto* tools = form_->findChild<QMenu*>("NTools");
    ASSERT_NE(tools, nullptr);
    tools->popup(form_->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tools));
    auto* action = form_->findChild<QAction*>("ActionKelto_USR");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->isVisible(), *c.command != '\0');
    if (action->isVisible()) {
      EXPECT_EQ(action->text().toStdString(), c.caption);
      if (c.memory && c.chip != 70) {
        EXPECT_FALSE(kx::testing::SaveGrab(*tools, "movrafax_tools_stand_alone_english").empty());
      }
      QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(action).center());
    } else {
      tools->close();
    }
    EXPECT_EQ(Commands(), *c.command ? std::string(c.command) : std::string(" ")) << "nothing for another modem";
  }
  // In Russian.
  platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", "Russian");
  form_->ReloadLanguage(false);
  // The chip is still 1 from the last case, so the flag alone brings the item back.
  PerLineGui(CurrentLine)->USROption = 0x80000000u;
  auto* tools = form_->findChild<QMenu*>("NTools");
  tools->popup(form_->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tools));
  EXPECT_EQ(form_->findChild<QAction*>("ActionKelto_USR")->text().toStdString(), "Загрузить сообщения");
  EXPECT_FALSE(kx::testing::SaveGrab(*tools, "movrafax_tools_stand_alone_russian").empty());
  tools->close();
  // The language is process-wide and would outlive this test.
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

}  // namespace
}  // namespace movrafax
