// kxcommon's build of the tips box (the caller-ID window's), answered as a user would.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/tips_box.h"
#include "client/common/tests/widgets_test_support.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

class KxCommonTipsBox : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::App();
    lang.LoadLangFile("");
  }
  platform::testing::TempFolder folder;
  TIniFile ini {folder / "movrafax.ini"};
  TLangFile lang {TLangFile::Build::Programs};
};

TEST_F(KxCommonTipsBox, ButtonsByKindAndWhatIsStored) {
  struct Case {
    int kind;
    const char* ok;
    const char* cancel;
    bool yes;
    const char* press;  // empty: Escape
    int result;
    const char* stored;
  } cases[] = {
      {0, "OK", "Справка", false, "OKBtn", 1, "1"},
      {103, "OK", "Справка", false, "CancelBtn", 2, "2"},
      {2, "Нет", "Отмена", true, "", 2, "-"},
      {3, "Нет", "Отмена", true, "YesBtn", 6, "6"},
      {2, "Нет", "Отмена", true, "OKBtn", 7, "7"},
      {7, "Да", "Нет", false, "CancelBtn", 2, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TTipsBox box;
    const std::string press = c.press;
    QTimer::singleShot(0, [&] {
      EXPECT_EQ(box.OKBtn->text(), c.ok);
      EXPECT_EQ(box.CancelBtn->text(), c.cancel);
      EXPECT_EQ(box.YesBtn->isVisible(), c.yes);
      EXPECT_TRUE(box.cbHideTips->isVisible());
      box.cbHideTips->setChecked(true);
      if (c.kind == 2 && press == "OKBtn") {
        EXPECT_FALSE(testing::SaveGrab(box, "TTipsBox-kxcommon").empty());
      }
      if (press.empty()) QTest::keyClick(&box, Qt::Key_Escape);
      else box.findChild<QPushButton*>(QString::fromStdString(press))->click();
    });
    ini.WriteString("Tips", "LastRes" + std::to_string(c.kind), "-");
    EXPECT_EQ(ShowTipsBox(box, c.kind, ini, "Добавить номер в черный список?", lang), c.result);
    EXPECT_EQ(ini.ReadString("Tips", "LastRes" + std::to_string(c.kind), ""), c.stored);
    EXPECT_EQ(ini.ReadString("Tips", "HideTips" + std::to_string(c.kind), "-"), std::string(c.stored) == "-" ? "-" : "1");
  }
}

TEST_F(KxCommonTipsBox, TheHelpLinkOpensContext79) {
  TTipsBox box;
  int opened = 0;
  box.onHelp = [&opened](int context) { opened = context; };
  QTimer::singleShot(0, [&box] {
    EXPECT_TRUE(box.lbMore->isVisible());
    QTest::mouseClick(box.lbMore, Qt::LeftButton);
    box.OKBtn->click();
  });
  ShowTipsBox(box, 302, ini, "x", lang);
  EXPECT_EQ(opened, 79);
}

}  // namespace
}  // namespace kx
