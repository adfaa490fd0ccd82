// The keyboard path to the main window's menus: each title and command has its own underlined
// letter in Russian and in English, Alt with it opens the menu, and F10 opens the first one.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "client/common/tests/widgets_test_support.h"
#include "movrafax/menu_accelerators.h"
#include "movrafax/tests/main_window_fixture.h"
#include "platform/ini/ini.h"

namespace movrafax {
namespace {

class MenuKeys : public testing::TMainWindowFixture {
 protected:
  QMenuBar* Bar() { return form_->findChild<QMenuBar*>("MainMenu1"); }
  void UseLanguage(const char* language) {
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("User", "Language", language);
    });
    form_->ReloadLanguage(false);
  }
  // Every named entry of `actions` has one accelerator, and no two of them the same.
  static void ExpectOwnLetters(const QList<QAction*>& actions, const std::string& where) {
    std::set<QString> letters;
    for (QAction* action : actions) {
      if (action->isSeparator()) continue;
      const QObject* named = action->menu() ? static_cast<QObject*>(action->menu()) : action;
      if (named->objectName().isEmpty()) continue;
      const QKeySequence key = QKeySequence::mnemonic(action->text());
      EXPECT_FALSE(key.isEmpty()) << where << ": " << action->text().toStdString();
      EXPECT_TRUE(letters.insert(key.toString()).second) << where << ": " << action->text().toStdString();
      if (action->menu()) ExpectOwnLetters(action->menu()->actions(), action->text().toStdString());
    }
  }
};

TEST(MenuAccelerators, EachTextGetsAFreeLetterAndKeepsItsAmpersands) {
  QString used;
  EXPECT_EQ(WithAccelerator("Файл", used), "&Файл");
  EXPECT_EQ(WithAccelerator("Формат", used), "Ф&ормат");
  EXPECT_EQ(WithAccelerator("&Формат", used), "Фо&рмат") << "an earlier marker goes";
  EXPECT_EQ(WithAccelerator("Movra Fax & Voice", used), "&Movra Fax && Voice");
  EXPECT_EQ(WithAccelerator("Movra Fax && Voice", used), "M&ovra Fax && Voice");
  EXPECT_EQ(WithAccelerator("123", used), "&123");
  EXPECT_EQ(WithAccelerator("...", used), "...");
}

TEST_F(MenuKeys, AltWithTheLetterAndF10OpenTheMenusInBothLanguages) {
  struct Case {
    const char* language;
    Qt::Key fileKey;  // the first letter of the File menu's title, as the keyboard layout gives it
    const char* letter;
    const char* file;
  } cases[] = {{"Russian", Qt::Key(0x0424), "ф", "&Файл"}, {"English", Qt::Key_F, "f", "&File"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    UseLanguage(c.language);
    QMenuBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    ExpectOwnLetters(bar->actions(), "menu bar");
    // Alt+A, D, S and V stay the front panel's.
    for (QAction* title : bar->actions())
      for (const char* letter : {"A", "D", "S", "V"})
        EXPECT_NE(QKeySequence::mnemonic(title->text()), QKeySequence(QString("Alt+") + letter))
            << title->text().toStdString();
    auto* file = form_->findChild<QMenu*>("NFile");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title().toStdString(), c.file);

    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    QTest::sendKeyEvent(QTest::Click, form_.get(), c.fileKey, QString::fromUtf8(c.letter), Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    kx::testing::SaveGrab(*file, std::string("movrafax_file_menu_") + c.language);
    QTest::keyClick(file, Qt::Key_Escape);
    QTRY_VERIFY(!file->isVisible());
    bar->setActiveAction(nullptr);

    QTest::keyClick(form_.get(), Qt::Key_F10);
    QTRY_VERIFY(file->isVisible());
    kx::testing::SaveGrab(*form_, std::string("movrafax_menu_bar_") + c.language);
    QTest::keyClick(file, Qt::Key_Escape);
    QTRY_VERIFY(!file->isVisible());
    bar->setActiveAction(nullptr);
  }
}

}  // namespace
}  // namespace movrafax
