// libkxopen.so as the desktop programs use it: loaded by name, the tips box answered as a user
// would, offscreen, over a data folder named by the registry stand-in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "client/common/ini_file.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/kxopen/kxopen.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Loads the library by name, binds three of its exports and calls them as a program would, against
// a temporary folder and a registry file that points into it. An open call or a tip blocks in its
// own modal loop, so the answer is queued on a timer beforehand; the timer then finds the active
// modal window and types or clicks in it. Results are read from the return value, the caller's
// buffer and the [Tips] keys of movrafax.ini. Every test constructs a new fixture with its own
// folder, so stored answers do not pass from one test to another.
class KxOpenLibrary : public ::testing::Test {
 protected:
  explicit KxOpenLibrary(bool withProgramFolder = true) {
    testing::App();
    char pattern[] = "/tmp/kxopenlib-XXXXXX";
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    root_ = mkdtemp(pattern);
    data_ = root_ + "/data/";
    fs::create_directories(data_);
    fs::create_directories(root_ + "/run");
    setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
    const std::string registry = root_ + "/registry.ini";
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    // The libraries kxopen loads beside it, or a program folder without them.
    const std::string programs = withProgramFolder ? std::string(KX_PROGRAM_DIR) + "/" : root_ + "/programs/";
    fs::create_directories(programs);
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "Path", programs);
    // The data path, the program path and this variable are in place before the library is loaded,
    // so whatever it reads at load time or later comes from the temporary registry.
    setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
    std::string error;
    // Fatal assertions cannot be used in a constructor, so a failed load is only recorded here;
    // several tests therefore begin with ASSERT_NE on the pointer they call.
    EXPECT_TRUE(library_.Load(KX_KXOPEN, &error)) << error;
    // The Proc types are function pointers while Bind takes the function type, hence
    // remove_pointer_t.
    tip_ = library_.Bind<std::remove_pointer_t<ShowWarningTipExProc>>("ShowWarningTipEx");
    open_ = library_.Bind<std::remove_pointer_t<ExecuteOpenDlgProc>>("ExecuteOpenDlg");
    ofExecute_ = library_.Bind<std::remove_pointer_t<OF_ExecuteProc>>("OF_Execute");
  }
  // The body runs before the members are destroyed, so the folder is removed while library_ still
  // exists.
  ~KxOpenLibrary() override { fs::remove_all(root_); }

  // Shows tip `kind` and lets `act` answer it once it is up.
  int Show(int kind, const std::string& text, std::function<void(QDialog&)> act, int x = 300, int y = 200) {
    // The timer can fire only when an event loop runs, and the first one to run is the box's own,
    // inside the tip_ call below. `act` is copied into the callback.
    QTimer::singleShot(0, [act] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      act(*box);
    });
    // The converted temporary lives until the full expression ends, so its c_str() stays valid for
    // as long as the box is up.
    return tip_(kind, x, y, platform::Utf8ToCp1251(text).c_str());
  }
  static QPushButton* Button(QDialog& box, const char* name) { return box.findChild<QPushButton*>(name); }
  // Opens the file anew on each call, so it sees what the library has just written. "-" stands for
  // a missing key, which keeps "not stored" apart from an empty value.
  std::string Tip(const std::string& key) const { return TIniFile(data_ + "movrafax.ini").ReadString("Tips", key, "-"); }

  std::string root_, data_;
  platform::SharedLibrary library_;
  std::remove_pointer_t<ShowWarningTipExProc>* tip_ = nullptr;
  std::remove_pointer_t<ExecuteOpenDlgProc>* open_ = nullptr;
  std::remove_pointer_t<OF_ExecuteProc>* ofExecute_ = nullptr;
};

// Answers the warning box that comes once `dialog` has closed, keeping its text.
struct AnswerWarning {
  // Used only to compare addresses, never dereferenced, as the dialog may be gone when the warning
  // is up.
  QDialog* dialog;
  QString* warning;
  // Polls: while no modal window is active, or still the dialog itself, it queues a copy of itself
  // for 10 ms later. The first other dialog found is taken as the warning, read and accepted.
  void operator()() const {
    auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!shown || shown == dialog) {
      QTimer::singleShot(10, AnswerWarning{dialog, warning});
      return;
    }
    for (QLabel* label : shown->findChildren<QLabel*>())
      if (!label->text().isEmpty()) *warning = label->text();
    shown->accept();
  }
};

// Puts `name` into the open dialog's name box and presses Enter, as a user would; an empty name
// cancels with Escape. With `warning`, the warning box that follows the dialog is answered and its
// text kept.
void AnswerOpenDialog(const QString& name, QString* title = nullptr, QString* warning = nullptr) {
  // The pointers are captured as they are, so the caller's strings must outlive the open call that
  // follows.
  QTimer::singleShot(0, [name, title, warning] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    if (title) *title = dialog->windowTitle();
    auto* box = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(box, nullptr);
    // Returns before the warning is looked at, so `warning` has no effect together with an empty
    // name.
    if (name.isEmpty()) {
      QTest::keyClick(dialog, Qt::Key_Escape);
      return;
    }
    box->setFocus();
    box->clear();
    if (warning) {
      // The box comes once the dialog has closed.
      QTimer::singleShot(0, AnswerWarning{dialog, warning});
    }
    // Set whole: a completer list would take the Enter key.
    box->setText(name);
    QTest::keyClick(box, Qt::Key_Return);
  });
}

TEST_F(KxOpenLibrary, OpenDialogGivesTheChosenFileOrNothing) {
  ASSERT_NE(open_, nullptr);
  fs::create_directories(data_ + "In");
  const std::string fax = data_ + "In/f0000001.tif";
  std::ofstream(fax) << "not really a fax";
  char buffer[256] = {};
  // The buffer works both ways: it goes in with the folder to start in and comes back with the
  // full path, so the bare name typed is completed from it.
  std::strcpy(buffer, (data_ + "In/").c_str());
  QString title;
  AnswerOpenDialog("f0000001.tif", &title);
  EXPECT_EQ(open_(0, buffer, sizeof buffer, 9), 1);
  EXPECT_EQ(std::string(buffer), fax);
  EXPECT_EQ(title, "Выбор сообщения");

  // Cancelled: nothing chosen, the name stays.
  AnswerOpenDialog("");
  EXPECT_EQ(open_(0, buffer, sizeof buffer, 9), 0);
  EXPECT_EQ(std::string(buffer), fax);

  // A name that does not fit the caller's buffer is not cut into another file's name.
  char small[20] = {};
  QString warning;
  // The full path is 42 characters: 21 for the temporary folder, 6 for "/data/" and 15 for the
  // rest. With its terminator it needs 43 bytes and the buffer has 20, so the call returns 0 and
  // leaves the buffer empty.
  AnswerOpenDialog(QString::fromStdString(fax), nullptr, &warning);
  EXPECT_EQ(open_(0, small, sizeof small, 1), 0);
  EXPECT_EQ(std::string(small), "");
  EXPECT_EQ(warning.toStdString(), "Имя файла не может быть передано программе: " + fax);
}

// TEST_F builds its fixture with the default constructor, so the variant without a program folder
// needs a class of its own. Only the libraries kxopen loads later are absent; kxopen itself comes
// from KX_KXOPEN as before.
class KxOpenLibraryAlone : public KxOpenLibrary {
 protected:
  KxOpenLibraryAlone() : KxOpenLibrary(false) {}
};

TEST_F(KxOpenLibraryAlone, MissingLibrariesAreToldOnceAndTheDialogStillOpens) {
  ASSERT_NE(open_, nullptr);
  std::vector<QString> errors;
  QString title;
  // The error boxes come first, then the dialog.
  std::function<void()> answer = [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // The name box tells the dialog from an error box, and finding it ends the chain.
    if (box->findChild<QLineEdit*>("fileNameEdit")) {
      title = box->windowTitle();
      QTest::keyClick(box, Qt::Key_Escape);
      return;
    }
    for (QLabel* label : box->findChildren<QLabel*>())
      if (label->text().startsWith("Ошибка")) errors.push_back(label->text());
    box->accept();
    // The next box appears only after this callback has returned, so the answer queues itself
    // again. Here it runs three times: two errors, then the dialog.
    QTimer::singleShot(0, answer);
  };
  QTimer::singleShot(0, answer);
  char buffer[256] = {};
  EXPECT_EQ(open_(0, buffer, sizeof buffer, 2), 0);
  EXPECT_EQ(title, "Выбор сообщения");
  EXPECT_EQ(errors, (std::vector<QString>{"Ошибка при загрузке libkxcore32.so", "Ошибка при загрузке libkxcovpg.so"}));
  // Told once.
  errors.clear();
  QTimer::singleShot(0, answer);
  EXPECT_EQ(open_(0, buffer, sizeof buffer, 2), 0);
  EXPECT_TRUE(errors.empty());
}

TEST_F(KxOpenLibrary, OfExecuteStartsAtTheFolderAndGivesAShortString) {
  ASSERT_NE(ofExecute_, nullptr);
  fs::create_directories(data_ + "Out");
  const std::string sound = data_ + "Out/greeting.wav";
  std::ofstream(sound) << "RIFF";
  // One length byte and up to 255 characters; the result is read by that length, not up to a
  // terminator.
  uint8_t name[256] = {};
  AnswerOpenDialog("greeting.wav");
  EXPECT_EQ(ofExecute_(name, 255, (data_ + "Out").c_str(), 0, 0, 5), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), sound);
}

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
  // The hide box was not offered, so no hide key is written, although the result is.
  EXPECT_EQ(Tip("HideTips100"), "-");
}

TEST_F(KxOpenLibrary, QuestionKindsAnswerYesNoOrCancelAndCancelStoresNothing) {
  struct Case {
    int kind;
    const char* button;  // empty: Escape
    int result;
    // The results are the usual dialog codes: 1 OK, 2 Cancel, 6 Yes, 7 No. They follow the meaning
    // and not the button's name: for kind 2 OKBtn reads "Нет" and gives 7. For kind 1 CancelBtn is
    // the "Нет" answer, so its 2 is stored, while kinds 2 and 4 store nothing on cancel.
    const char* stored;
  } cases[] = {{2, "CancelBtn", 2, "-"}, {2, "", 2, "-"}, {2, "OKBtn", 7, "7"}, {3, "YesBtn", 6, "6"},
               {4, "CancelBtn", 2, "-"}, {1, "CancelBtn", 2, "2"}, {1, "OKBtn", 1, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + c.button);
    // Kinds repeat in the table and share one file, so the key is reset to make each row
    // independent of those before it.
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
    // QLabel::text() returns the source string whatever the format, so it is this check that shows
    // the tags are not rendered.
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
    // QRect::right() is the last column inside, so equality is allowed. The box is asked for 5
    // pixels before that edge and must be moved left to fit, but not past the left edge.
    EXPECT_LE(box.frameGeometry().right(), area.right());
    EXPECT_GE(box.x(), area.left());
    box.reject();
  }, area.right() - 5, area.center().y());
}

}  // namespace
}  // namespace kx
