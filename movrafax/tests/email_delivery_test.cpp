// E-mail delivery from the main window's Tools menu (F12): it needs a mail server in the settings;
// switched on, it offers to drop the letters the engine could not deliver yet, and the engine is
// told of the change.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/common/lang_unit.h"
#include "client/common/tests/widgets_test_support.h"
#include "movrafax/tests/main_window_fixture.h"

namespace movrafax {
namespace {

using EmailDelivery = testing::TMainWindowFixture;

// Delivery is first refused without a mail server, then switched on, off and on again with three
// undelivered letters in the spool. The steps build on each other, so their order matters.
TEST_F(EmailDelivery, F12SwitchesDeliveryAndOffersToDropTheUndeliveredLetters) {
  const std::string spool = data_ + "Spool/";
  std::filesystem::create_directories(spool);
  auto letters = [&] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(spool)) count += entry.path().extension() == ".kxj";
    return count;
  };
  // Opens the ini file anew on each call, so the check sees what the window has written to disk
  // and not a value kept in memory.
  auto option = [&] { return platform::IniFile(data_ + "movrafax.ini").ReadString("EMail", "EMailOption", ""); };
  auto* email = form_->findChild<QAction*>("ActionEmail");
  ASSERT_NE(email, nullptr);
  EXPECT_EQ(email->shortcut(), QKeySequence(Qt::Key_F12));
  EXPECT_EQ(email->text().remove('&').toStdString(), "Доставка по email");
  EXPECT_EQ(email->statusTip().toStdString(), "Включение/выключение доставки уведомлений по электронной почте");

  // No mail server: a warning, and nothing changes.
  email->trigger();
  EXPECT_EQ(boxes_, std::vector<std::string>{"SMTP-сеpвеp не указан в настройках программы"});
  EXPECT_FALSE(email->isChecked()) << "the item's mark stays off";
  EXPECT_EQ(option(), "0");

  // From here on a server is set, so the same action that only warned above goes through.
  platform::IniFile(data_ + "movrafax.ini").WriteString("EMail", "SMTPHostName", "mail.example.org");
  for (int i = 1; i <= 3; ++i) std::ofstream(spool + "task" + std::to_string(i) + ".kxj") << "[Task]\n";
  std::ofstream(spool + "other.txt") << "kept";
  struct TStep {
    int answer;
    bool on;
    const char* question;
    int lettersLeft;
  };
  // The 3 is the number of task files written above; other.txt is not counted, as it is no .kxj.
  const char* asked = "Обнаружено недоставленных писем: 3. Удалить старые письма?";
  // Switching on with the answer No keeps all 3 letters. Switching off asks nothing, so the
  // prepared Yes goes unused and 3 remain. Switching on again with Yes asks about the same 3 and
  // leaves 0.
  for (const TStep& s : {TStep{kx::mrNo, true, asked, 3}, TStep{kx::mrYes, false, nullptr, 3},
                         TStep{kx::mrYes, true, asked, 0}}) {
    SCOPED_TRACE(s.on ? "on" : "off");
    boxes_.clear();
    answer_ = s.answer;
    // Clears the shared command text, so that the " /c" found below comes from this step and not
    // from the one before.
    std::memset(Record()->engineCommandText, 0, sizeof Record()->engineCommandText);
    email->trigger();
    EXPECT_EQ(boxes_, s.question ? std::vector<std::string>{s.question} : std::vector<std::string>{});
    EXPECT_EQ(email->isChecked(), s.on);
    EXPECT_EQ(option(), s.on ? "1" : "0");
    EXPECT_EQ(letters(), s.lettersLeft);
    EXPECT_EQ(Commands(), " /c") << "the engine reads the option again";
  }
  // Dropping the letters spares other files in the spool, even after the step that answered Yes.
  EXPECT_TRUE(std::filesystem::exists(spool + "other.txt"));

  // The Tools menu with the item, in both languages.
  std::filesystem::copy_file(std::string(KX_PROGRAM_DIR) + "/English.lng", data_ + "English.lng",
                             std::filesystem::copy_options::overwrite_existing);
  for (const auto& [language, caption] : {std::pair{"English", "E-mail delivery"}, std::pair{"Russian", "Доставка по email"}}) {
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", language);
    form_->ReloadLanguage(false);
    EXPECT_EQ(email->text().remove('&').toStdString(), caption);
    auto* tools = form_->findChild<QMenu*>("NTools");
    ASSERT_NE(tools, nullptr);
    // popup returns at once, unlike exec, which would block until the menu is closed; the test can
    // then wait for the menu to appear and grab its picture.
    tools->popup(form_->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tools));
    EXPECT_FALSE(kx::testing::SaveGrab(*tools, std::string("movrafax_tools_email_") + language).empty());
    tools->close();
  }
  // The language name, its flags and the open language file are globals of the process. Without
  // this, later tests in the same run would start in the last language set here.
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

// The window's actions carry the captions and status bar texts of their language keys.
TEST_F(EmailDelivery, TheActionsOfTheMenusCarryTheirCaptionsAndHintsInBothLanguages) {
  // A null hint means that the status bar text is not compared for that action; the check for a
  // leading question mark still applies to it.
  struct TCase {
    const char* action;
    const char* russian;
    const char* russianHint;
    const char* english;
    const char* englishHint;
  };
  const TCase cases[] = {
      {"ActionView", "Менеджер сообщений", "Запуск Менеджера сообщений", "Message manager", "Start the message manager"},
      {"ActionLogBook", "Журнал", "Запуск Журнала", "Log book", "Start the log book"},
      {"ActionPhoneBook", "Телефонный справочник", "Запуск Справочника", "Phone book", "Start the phonebook"},
      {"ActionVoice", "Звукозапись...", "Запись и воспроизведение голосовых сообщений", "Sound recording...", "Recording and playing voice messages"},
      {"ActionSaveProfile", "Сохранить настройки...", nullptr, "Save settings...", nullptr},
      {"ActionRestoreProfile", "Загрузить настройки...", nullptr, "Load settings...", nullptr},
  };
  // The English texts are put next to the ini file of the test's data folder before the language
  // is switched; overwriting lets the copy succeed even when a file is already there.
  std::filesystem::copy_file(std::string(KX_PROGRAM_DIR) + "/English.lng", data_ + "English.lng",
                             std::filesystem::copy_options::overwrite_existing);
  for (const bool english : {false, true}) {
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", english ? "English" : "Russian");
    // The same window is relabelled in place, first Russian and then English, so this also shows
    // that a change of language reaches actions that already exist.
    form_->ReloadLanguage(false);
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.action);
      auto* action = form_->findChild<QAction*>(c.action);
      ASSERT_NE(action, nullptr);
      // The ampersand marks the shortcut letter of a caption and is removed before comparing, so
      // the expected texts don't depend on which letter is chosen.
      EXPECT_EQ(action->text().remove('&').toStdString(), english ? c.english : c.russian);
      const char* hint = english ? c.englishHint : c.russianHint;
      if (hint) {
        EXPECT_EQ(action->statusTip().toStdString(), hint);
      }
      EXPECT_FALSE(action->statusTip().startsWith('?')) << "a key missing from the language file";
    }
    auto* tools = form_->findChild<QMenu*>("NTools");
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->actions().contains(form_->findChild<QAction*>("ActionVoice"))) << "the voice dialog has its item";
  }
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

// The product's web pages that the settings name are in the help menu under "MovraFax в
// Интернете", each with its name; a page without an address is not offered.
TEST_F(EmailDelivery, TheWebPagesOfTheSettingsStandInTheHelpMenuWithTheirNames) {
  // The fixture's window was started without these pages, so it is closed and destroyed first.
  // Each language below then gets a window of its own that starts with the addresses already in
  // the settings.
  form_->close();
  form_.reset();
  // Just two pages get an address. The FAQ page gets none, which is what the check for a missing
  // ActionFAQOnline relies on.
  platform::IniFile(data_ + "movrafax.ini").Update([](platform::IniEditor& e) {
    e.WriteString("WebPages", "VersionPage", "https://example.org/latest");
    e.WriteString("WebPages", "TutorialPage", "https://example.org/tutorial");
  });
  std::filesystem::copy_file(std::string(KX_PROGRAM_DIR) + "/English.lng", data_ + "English.lng",
                             std::filesystem::copy_options::overwrite_existing);
  struct TCase {
    const char* language;
    const char* menu;
    std::vector<std::string> items;
  };
  for (const TCase& c : {TCase{"Russian", "MovraFax в Интернете", {"Последняя версия", "Учебник"}},
                         TCase{"English", "MovraFax on the Internet", {"Latest version", "Tutorial"}}}) {
    SCOPED_TRACE(c.language);
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", c.language);
    form_ = std::make_unique<TKXForm1>();
    ASSERT_TRUE(form_->FormCreate({}));
    form_->show();
    auto* online = form_->findChild<QMenu*>("NOnline");
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->title().remove('&').toStdString(), c.menu);
    std::vector<std::string> items;
    for (QAction* item : online->actions()) items.push_back(item->text().remove('&').toStdString());
    // The whole list is compared in order, so an extra entry, a separator or swapped pages would
    // fail as well as a wrong name.
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(form_->findChild<QAction*>("ActionFAQOnline"), nullptr) << "no address, no item";
    // The item's status bar text is the address itself, the same in both languages.
    EXPECT_EQ(form_->findChild<QAction*>("ActionVerOnline")->statusTip().toStdString(), "https://example.org/latest");
    auto* help = form_->findChild<QMenu*>("NHelp");
    ASSERT_NE(help, nullptr);
    help->popup(form_->mapToGlobal(QPoint(200, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_FALSE(kx::testing::SaveGrab(*help, std::string("movrafax_help_menu_") + c.language).empty());
    help->close();
    form_->close();
    form_.reset();
  }
  // The loop leaves form_ empty, so the fixture gets a live window back. The ini file still says
  // English at this start, which is why the language globals are set back to Russian after it and
  // not before.
  form_ = std::make_unique<TKXForm1>();
  ASSERT_TRUE(form_->FormCreate({}));
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

}  // namespace
}  // namespace movrafax
