// libkxopen.so as the desktop programs use it: loaded by name, the tips box answered as a user
// would, offscreen, over a data folder named by the registry stand-in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "client/common/ini_file.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/kxopen/kxopen.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

class KxOpenLibrary : public ::testing::Test {
 protected:
  KxOpenLibrary() {
    testing::App();
    char pattern[] = "/tmp/kxopenlib-XXXXXX";
    root_ = mkdtemp(pattern);
    data_ = root_ + "/data/";
    fs::create_directories(data_);
    fs::create_directories(root_ + "/run");
    setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
    const std::string registry = root_ + "/registry.ini";
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
    std::string error;
    EXPECT_TRUE(library_.Load(KX_KXOPEN, &error)) << error;
    tip_ = library_.Bind<std::remove_pointer_t<ShowWarningTipExProc>>("ShowWarningTipEx");
  }
  ~KxOpenLibrary() override { fs::remove_all(root_); }

  // Shows tip `kind` and lets `act` answer it once it is up.
  int Show(int kind, const std::string& text, std::function<void(QDialog&)> act, int x = 300, int y = 200) {
    QTimer::singleShot(0, [act] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      act(*box);
    });
    return tip_(kind, x, y, platform::Utf8ToCp1251(text).c_str());
  }
  static QPushButton* Button(QDialog& box, const char* name) { return box.findChild<QPushButton*>(name); }
  std::string Tip(const std::string& key) const { return TIniFile(data_ + "movrafax.ini").ReadString("Tips", key, "-"); }

  std::string root_, data_;
  platform::SharedLibrary library_;
  std::remove_pointer_t<ShowWarningTipExProc>* tip_ = nullptr;
};

TEST_F(KxOpenLibrary, FirstStartAdviceHasOneOkButtonAndStoresItsResult) {
  ASSERT_NE(tip_, nullptr);
  const int result = Show(100, "Программа запущена впервые", [](QDialog& box) {
    EXPECT_EQ(box.windowTitle(), "ВНИМАНИЕ!");
    EXPECT_FALSE(box.findChild<QCheckBox*>("cbHideTips")->isVisible());
    EXPECT_FALSE(Button(box, "CancelBtn")->isVisible());
    EXPECT_FALSE(Button(box, "YesBtn")->isVisible());
    EXPECT_EQ(Button(box, "OKBtn")->text(), "OK");
    EXPECT_EQ(box.findChild<QLabel*>("lbTips")->text(), "Программа запущена впервые");
    EXPECT_FALSE(testing::SaveGrab(box, "TTipsBox-100").empty());
    Button(box, "OKBtn")->click();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Tip("LastRes100"), "1");
  EXPECT_EQ(Tip("HideTips100"), "-");
}

TEST_F(KxOpenLibrary, QuestionKindsAnswerYesNoOrCancelAndCancelStoresNothing) {
  struct Case {
    int kind;
    const char* button;  // empty: Escape
    int result;
    const char* stored;
  } cases[] = {{2, "CancelBtn", 2, "-"}, {2, "", 2, "-"}, {2, "OKBtn", 7, "7"}, {3, "YesBtn", 6, "6"},
               {4, "CancelBtn", 2, "-"}, {1, "CancelBtn", 2, "2"}, {1, "OKBtn", 1, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + c.button);
    TIniFile(data_ + "movrafax.ini").WriteString("Tips", "LastRes" + std::to_string(c.kind), "-");
    const std::string button = c.button;
    const int result = Show(c.kind, "Отправить?", [&](QDialog& box) {
      if (c.kind == 2) {
        EXPECT_TRUE(Button(box, "YesBtn")->isVisible());
        EXPECT_EQ(Button(box, "YesBtn")->text(), "Да");
        EXPECT_EQ(Button(box, "OKBtn")->text(), "Нет");
        EXPECT_EQ(Button(box, "CancelBtn")->text(), "Отмена");
        EXPECT_TRUE(box.findChild<QCheckBox*>("cbHideTips")->isVisible());
      }
      if (c.kind == 1) {
        EXPECT_EQ(Button(box, "CancelBtn")->text(), "Нет");
      }
      if (button.empty()) QTest::keyClick(&box, Qt::Key_Escape);
      else Button(box, button.c_str())->click();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Tip("LastRes" + std::to_string(c.kind)), c.stored);
  }
}

TEST_F(KxOpenLibrary, HiddenTipIsRememberedAndOtherKindsKeepTheFormTexts) {
  Show(101, "Линия занята", [](QDialog& box) {
    EXPECT_FALSE(Button(box, "CancelBtn")->isVisible());
    box.findChild<QCheckBox*>("cbHideTips")->setChecked(true);
    Button(box, "OKBtn")->click();
  });
  EXPECT_EQ(Tip("HideTips101"), "1");
  Show(5, "x", [](QDialog& box) {
    EXPECT_EQ(Button(box, "OKBtn")->text(), "OK");
    EXPECT_EQ(Button(box, "CancelBtn")->text(), "Cancel");
    EXPECT_FALSE(box.findChild<QLabel*>("lbMore")->isVisible());
    box.reject();
  });
  // A caller's text is shown as it stands, never as markup.
  Show(7, "<b>Линия</b> &amp; порт", [](QDialog& box) {
    EXPECT_EQ(box.findChild<QLabel*>("lbTips")->textFormat(), Qt::PlainText);
    EXPECT_EQ(box.findChild<QLabel*>("lbTips")->text(), "<b>Линия</b> &amp; порт");
    box.reject();
  });
  Show(302, "x", [](QDialog& box) {
    EXPECT_TRUE(box.findChild<QLabel*>("lbMore")->isVisible());
    EXPECT_EQ(box.findChild<QLabel*>("lbMore")->text(), "Подробнее...");
    box.accept();
  });
}

TEST_F(KxOpenLibrary, BoxNearTheRightEdgeEndsInsideTheScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  Show(0, "x", [area](QDialog& box) {
    EXPECT_LE(box.frameGeometry().right(), area.right());
    EXPECT_GE(box.x(), area.left());
    box.reject();
  }, area.right() - 5, area.center().y());
}

}  // namespace
}  // namespace kx
