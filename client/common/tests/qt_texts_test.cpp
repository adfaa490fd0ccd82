// Qt's own texts (standard buttons, file dialogs) follow the suite's language: Russian where the
// suite chooses Russian, English again after a switch to English; font styles keep their names.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QPushButton>

#include <string>

#include "client/common/desktop_app.h"
#include "client/common/ini_file.h"
#include "client/common/lang_unit.h"
#include "client/common/tests/lang_test_support.h"
#include "client/common/tests/widgets_test_support.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

using platform::testing::ScopedEnv;

TEST(QtTexts, StandardButtonsSpeakTheSuitesLanguageAndFollowItsSwitch) {
  testing::App();
  testing::LangFolder folder;
  folder.Write("English.lng", "[COMMON]\n");
  TIniFile settings(folder.path() + "movrafax.ini");
  const std::string languageBefore = LanguageName;
  TDesktopUnits units;
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // The box on screen as the event loop leaves it once the language changed.
  const auto cancel = [&box] {
    QCoreApplication::sendPostedEvents();
    return box.button(QDialogButtonBox::Cancel)->text().toStdString();
  };

  struct Case {
    const char* language;  // [User] Language
    const char* locale;    // LC_ALL
    const char* cancel;
  } cases[] = {
      {"Russian", "en_US.UTF-8", "Отмена"},
      {"English", "ru_RU.UTF-8", "Cancel"},
      {"", "ru_RU.UTF-8", "Отмена"},  // the locale decides
      {"", "en_US.UTF-8", "Cancel"},
      {"Russian", "en_US.UTF-8", "Отмена"},
  };
  for (const Case& c : cases) {
    ScopedEnv locale("LC_ALL", c.locale);
    settings.WriteString("User", "Language", c.language);
    InitLanguage(settings, folder.path());
    EXPECT_EQ(cancel(), c.cancel) << c.language << " " << c.locale;
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text().toStdString(),
              c.cancel)
        << "a new box";
  }

  // Font styles keep the names the fonts give them: a font dialog opened on a bold font keeps it.
  QFont bold("DejaVu Serif", 14);
  bold.setBold(true);
  QFontDialog fonts(bold);
  EXPECT_TRUE(fonts.currentFont().bold());

  QFileDialog dialog(nullptr, "", folder.path().c_str());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.show();
  EXPECT_FALSE(testing::SaveGrab(dialog, "qt_file_dialog_Russian").empty());
  dialog.hide();
  settings.WriteString("User", "Language", "English");
  InitLanguage(settings, folder.path());
  EXPECT_EQ(cancel(), "Cancel");
  LangIni.reset();
  LanguageName = languageBefore;
  SetLanguageFlags();
}

}  // namespace
}  // namespace kx
