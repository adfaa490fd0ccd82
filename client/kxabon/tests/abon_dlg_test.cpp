// The subscriber record dialog and the password prompt, offscreen, driven as a user would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>

#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/short_string.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/kxabon/abon_dlg.h"
#include "client/kxabon/book_files.h"
#include "platform/codepage/codepage.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Two graphs, "Ночь" and "Выходные".
int32_t TwoGraphs() { return 2; }
// The caller supplies the buffers, 256 bytes each for a length byte and up to 255 Windows-1251
// characters. The count returned must agree with TwoGraphs, which the dialog asks for the size of
// the list.
int32_t GraphNames(uint8_t** names) {
  SetShortString(names[0], 256, platform::Utf8ToCp1251("Ночь"));
  SetShortString(names[1], 256, platform::Utf8ToCp1251("Выходные"));
  return 2;
}

// Each test gets its own temporary folder and settings file, so titles saved by one test do not
// reach another. `place_` holds raw pointers to `lang_` and `settings_`, which therefore have to
// live as long as any dialog built from it.
class AbonDialog : public ::testing::Test {
 protected:
  AbonDialog() {
    // Widgets need the application object, so this comes before a test can build a dialog.
    testing::App();
    char pattern[] = "/tmp/kxabondlg-XXXXXX";
    root_ = mkdtemp(pattern);
    settings_ = std::make_unique<TIniFile>(root_ + "/movrafax.ini");
    // The empty name keeps the Russian texts, which the expectations below compare with.
    lang_.LoadLangFile("");
    place_.lang = &lang_;
    place_.settings = settings_.get();
    place_.graphs.Get_size_spis = &TwoGraphs;
    place_.graphs.get_spis_graph = &GraphNames;
    // Tests that fill in nothing rely on this: an all-zero record has empty text fields, so it has
    // neither phone nor fax.
    std::memset(&record_, 0, sizeof record_);
  }
  ~AbonDialog() override { fs::remove_all(root_); }

  template <class W>
  static W* Child(QWidget& dialog, const char* name) {
    // Widgets are found by their Qt object name, so renaming one in the dialog breaks these tests
    // even when the dialog looks the same.
    W* child = dialog.findChild<W*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  // `size` is the whole field with its length byte, so a field of 64 holds at most 63 characters.
  static void Set(uint8_t* field, size_t size, const std::string& utf8) {
    SetShortString(field, size, platform::Utf8ToCp1251(utf8));
  }
  static std::string Get(const uint8_t* field, size_t size) { return platform::Cp1251ToUtf8(ShortStringText(field, size)); }

  std::string root_;
  std::unique_ptr<TIniFile> settings_;
  TLangFile lang_ {TLangFile::Build::Programs};
  TAbonDlgPlace place_;
  TAbonRecord record_;
};

TEST_F(AbonDialog, RecordIsShownEditedAndCutToItsFields) {
  Set(record_.LastName, 64, "Иванов");
  Set(record_.FirstName, 64, "Пётр");
  Set(record_.Company, 64, "Завод");
  Set(record_.Phone, 128, "+7 495 123-45-67");
  Set(record_.AreaCode, 11, "495");
  // The notes are a plain text field without a length byte, hence the other helper. Two lines are
  // stored, and the dialog is expected to show just the first.
  SetFieldText(record_.Notes, platform::Utf8ToCp1251("Звонить утром\r\nвторая строка"));
  record_.PhoneKind = 2;
  record_.Priority = 0;
  TAbonDlg dialog(place_);
  dialog.Load(record_, kAbonEdit);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), " Данные абонента ");
  EXPECT_EQ(Child<QLineEdit>(dialog, "Fild_fam")->text(), "Иванов");
  EXPECT_EQ(Child<QLineEdit>(dialog, "Fild_im")->text(), "Пётр");
  EXPECT_EQ(Child<QLineEdit>(dialog, "Fild_tel")->text(), "+7 495 123-45-67");
  EXPECT_EQ(Child<QPlainTextEdit>(dialog, "Fild_dop")->toPlainText(), "Звонить утром");
  // The list position equals the stored kind: 2 is shown as this entry, and choosing position 3
  // further down stores 3.
  EXPECT_EQ(Child<QComboBox>(dialog, "fild_type")->currentText(), "Домашний");
  EXPECT_EQ(Child<QSpinBox>(dialog, "Bus_prior")->value(), 8);  // 0 reads as 8
  EXPECT_TRUE(Child<QPushButton>(dialog, "btnV_new")->isEnabled());
  EXPECT_FALSE(testing::SaveGrab(dialog, "TAbonDlg").empty());

  auto* fax = Child<QLineEdit>(dialog, "Fild_fax");
  QTest::keyClicks(fax, "8126");
  Child<QSpinBox>(dialog, "Bus_prior")->setValue(3);
  Child<QComboBox>(dialog, "fild_type")->setCurrentIndex(3);
  // A name longer than its input limit is kept to the limit (Cyrillic goes in as the input method
  // puts it; QTest types ASCII only).
  Child<QLineEdit>(dialog, "Fild_im")->clear();
  // Thirty letters go in and 24 are expected back. The field itself has room for 63, so it is the
  // input limit of the edit that cuts here, not the record.
  Child<QLineEdit>(dialog, "Fild_im")->insert(QString(30, QChar(u'я')));
  dialog.Store(record_);
  EXPECT_EQ(Get(record_.Fax, 128), "8126");
  EXPECT_EQ(Get(record_.FirstName, 64), QString(24, QChar(u'я')).toStdString());
  EXPECT_EQ(record_.Priority, 3);
  EXPECT_EQ(record_.PhoneKind, 3);
  // Fields the user did not touch must come through Store unchanged.
  EXPECT_EQ(Get(record_.Company, 64), "Завод");
  EXPECT_EQ(Get(record_.AreaCode, 11), "495");
}

// One of the two numbers is enough. The button has to follow each change of the text, so deleting
// the only digit disables it again. A new record also leaves the duplicate button disabled, as
// there is nothing stored to copy.
TEST_F(AbonDialog, OkNeedsAPhoneOrAFax) {
  TAbonDlg dialog(place_);
  dialog.Load(record_, kAbonNew);
  auto* ok = Child<QPushButton>(dialog, "OKBtn");
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_FALSE(Child<QPushButton>(dialog, "btnV_new")->isEnabled());
  QTest::keyClicks(Child<QLineEdit>(dialog, "Fild_tel"), "5");
  EXPECT_TRUE(ok->isEnabled());
  QTest::keyClick(Child<QLineEdit>(dialog, "Fild_tel"), Qt::Key_Backspace);
  EXPECT_FALSE(ok->isEnabled());
  QTest::keyClicks(Child<QLineEdit>(dialog, "Fild_fax"), "7");
  EXPECT_TRUE(ok->isEnabled());
}

TEST_F(AbonDialog, ResultFollowsTheModeAndTheButton) {
  // ResultOf joins the mode with the code the dialog closed with. Code 1 means append for the two
  // modes of a new record and write in place for the two edit modes, while the duplicate button
  // turns an edit into an append.
  struct Case {
    int mode;
    int modal;
    int result;
  } cases[] = {{kAbonNew, 1, kAbonAppend},          {kAbonNewNetwork, 1, kAbonAppend}, {kAbonEdit, 1, kAbonWriteAt},
               {kAbonEditOnly, 1, kAbonWriteAt},    {kAbonEdit, kAbonDuplicate, kAbonAppend},
               {kAbonEditOnly, 2, kAbonCancelled},  {kAbonNew, 0, kAbonCancelled}};
  TAbonDlg dialog(place_);
  for (const Case& c : cases) {
    dialog.Load(record_, c.mode);
    EXPECT_EQ(dialog.ResultOf(c.modal), c.result) << c.mode << " " << c.modal;
  }
  // The buttons themselves, on a shown dialog.
  Set(record_.Phone, 128, "123");
  // Execute blocks until the dialog closes, so the click is queued beforehand and runs inside the
  // dialog's own event loop. Queued after the call, it would never be reached.
  QTimer::singleShot(0, [&] { QTest::mouseClick(Child<QPushButton>(dialog, "btnV_new"), Qt::LeftButton); });
  EXPECT_EQ(dialog.Execute(record_, kAbonEdit), kAbonAppend);
  QTimer::singleShot(0, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_EQ(dialog.Execute(record_, kAbonEdit), kAbonCancelled);
}

TEST_F(AbonDialog, NewTitleIsKeptAfterTheFourteenRead) {
  // Fills the slots cTitle1 to cTitle14, the ones the dialog reads into its list, so that a
  // further title has to go to slot 15.
  for (int n = 1; n <= 14; ++n) settings_->WriteString("History", "cTitle" + std::to_string(n), "T" + std::to_string(n));
  {
    TAbonDlg dialog(place_);
    dialog.Load(record_, kAbonNew);
    EXPECT_EQ(Child<QComboBox>(dialog, "Fild_tit")->count(), 14);
    Child<QComboBox>(dialog, "Fild_tit")->setCurrentText("Профессор");
    dialog.Store(record_);
  }
  EXPECT_EQ(settings_->ReadString("History", "cTitle15", ""), "Профессор");
  EXPECT_EQ(Get(record_.Title, 64), "Профессор");
  TAbonDlg again(place_);
  again.Load(record_, kAbonNew);
  // Slot 15 is filled by now, yet the list still has 14 entries, because the saved title lies
  // beyond the slots that are read.
  EXPECT_EQ(Child<QComboBox>(again, "Fild_tit")->count(), 14);
  // A title the list holds (case aside) is not added again.
  Child<QComboBox>(again, "Fild_tit")->setCurrentText("t3");
  again.Store(record_);
  // Typing "t3" matches the stored "T3", so slot 15 must still hold the earlier title.
  EXPECT_EQ(settings_->ReadString("History", "cTitle15", ""), "Профессор");
}

TEST_F(AbonDialog, GraphThatNoLongerExistsIsSaidAndSavedAsNone) {
  // The library offers two graphs, so 5 names none of them. The dialog shows the lost number to
  // the user, and Store writes 0 in its place.
  record_.TimeTableGraph = 5;
  TAbonDlg dialog(place_);
  dialog.Load(record_, kAbonEdit);
  auto* graphs = Child<QComboBox>(dialog, "GraphBox");
  EXPECT_EQ(graphs->currentText(), "Удален(5)");
  dialog.Store(record_);
  EXPECT_EQ(int{record_.TimeTableGraph}, 0);

  // The stored number is the position in the list counted from 0: 1 shows the second name
  // GraphNames gives, and choosing position 1 stores 1 again.
  record_.TimeTableGraph = 1;
  dialog.Load(record_, kAbonEdit);
  EXPECT_EQ(graphs->currentText(), "Выходные");
  graphs->setCurrentIndex(0);
  dialog.Store(record_);
  EXPECT_EQ(int{record_.TimeTableGraph}, 0);
  graphs->setCurrentIndex(1);
  dialog.Store(record_);
  EXPECT_EQ(int{record_.TimeTableGraph}, 1);
}

TEST_F(AbonDialog, AreaChooserFillsTheCodesWithTheLeadingZero) {
  struct Case {
    // A number can't carry a leading zero, so bit 30 marks it: 1073741824 + 495 is shown as
    // "0495", while a plain 495 stays "495".
    int32_t area;
    const char* shown;
  } cases[] = {{(1 << 30) | 495, "0495"}, {495, "495"}};
  for (const Case& c : cases) {
    int32_t asked = -1;
    // The country goes both ways: the dialog passes in the code of the record, 38, and takes back
    // 7. `asked` starts at -1, so a chooser that was never called would show up. The lambda refers
    // to variables of this pass and is replaced after the loop.
    place_.getAreaCodes = [&](int32_t, int32_t, int32_t& country, int32_t& area) {
      asked = country;
      country = 7;
      area = c.area;
      return true;
    };
    Set(record_.CountryCode, 6, "38");
    TAbonDlg dialog(place_);
    dialog.Load(record_, kAbonNew);
    QTest::mouseClick(Child<QPushButton>(dialog, "btnReg"), Qt::LeftButton);
    EXPECT_EQ(asked, 38);
    EXPECT_EQ(Child<QLineEdit>(dialog, "Fild_reg")->text(), c.shown);
    EXPECT_EQ(Child<QLineEdit>(dialog, "fild_count")->text(), "7");
  }
  // Cancelled: nothing changes; the file button takes the name chosen.
  place_.getAreaCodes = [](int32_t, int32_t, int32_t&, int32_t&) { return false; };
  place_.chooseFile = [](std::string& file) {
    file = "/home/u/greeting.wav";
    return true;
  };
  TAbonDlg dialog(place_);
  dialog.Load(record_, kAbonNew);
  QTest::mouseClick(Child<QPushButton>(dialog, "btnReg"), Qt::LeftButton);
  // Store was never called, so `record_` still has the 38 set in the loop, and a cancelled choice
  // leaves it on show.
  EXPECT_EQ(Child<QLineEdit>(dialog, "fild_count")->text(), "38");
  QTest::mouseClick(Child<QPushButton>(dialog, "btnOpenFile"), Qt::LeftButton);
  EXPECT_EQ(Child<QLineEdit>(dialog, "fild_Abfile")->text(), "/home/u/greeting.wav");
}

TEST_F(AbonDialog, ProtectedBookAsksForItsPassword) {
  // Passwords count in the books' code page, as the books were made on Windows.
  const std::string check = MakePasswordCheck(platform::Utf8ToCp1251("секрет"));
  // The check string has a fixed length of 20 bytes, here for a password of six letters.
  ASSERT_EQ(check.size(), 20u);
  EXPECT_TRUE(VerifyPassword(platform::Utf8ToCp1251("секрет"), check));
  // The fifth letter is a Latin e that looks like the Cyrillic one. In Windows-1251 the two are
  // different bytes, 0x65 and 0xE5, so the password must fail.
  EXPECT_FALSE(VerifyPassword(platform::Utf8ToCp1251("секрeт"), check));
  EXPECT_FALSE(VerifyPassword("", check));
  EXPECT_TRUE(VerifyPassword("любой", ""));

  std::vector<std::string> warnings;
  // The double answers message boxes in place of the user and notes their texts. It is set for the
  // whole program and refers to the local `warnings`, so the old one has to be put back before the
  // test ends.
  const TMessageBoxDouble old = SetMessageBoxDouble([&](const TMessageBoxRequest& request) {
    warnings.push_back(request.text);
    return mrOk;
  });
  const auto answer = [](const QString& password, bool grab = false) {
    // Queued before AskBookPassword blocks, so it runs once the prompt is the active modal window.
    // A failed ASSERT in here leaves just this lambda, not the test.
    QTimer::singleShot(0, [password, grab] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      // The title names the book by its file name, without the folder.
      EXPECT_EQ(box->windowTitle(), "Справочник clients.bkx защищен паролем");
      // The prompt has to tell the user that the password does not encrypt the book.
      EXPECT_TRUE(box->findChild<QLabel*>("lbNotEncrypted")->text().contains("не шифрует"));
      if (grab) {
        EXPECT_FALSE(testing::SaveGrab(*box, "Tpass_spr").empty());
      }
      box->findChild<QLineEdit*>("Ed_pass")->insert(password);
      QTest::keyClick(box->findChild<QLineEdit*>("Ed_pass"), Qt::Key_Return);
    });
  };
  answer("секрет", true);
  EXPECT_TRUE(AskBookPassword("/b/clients.bkx", check, lang_));
  EXPECT_TRUE(warnings.empty());
  answer("неверно");
  EXPECT_FALSE(AskBookPassword("/b/clients.bkx", check, lang_));
  answer("");
  EXPECT_FALSE(AskBookPassword("/b/clients.bkx", check, lang_));
  // A wrong password and an empty one are refused with different texts, and the correct one before
  // them added no warning.
  EXPECT_EQ(warnings, (std::vector<std::string>{"Пароль не верен", "Пароль не введен"}));
  SetMessageBoxDouble(old);
}

}  // namespace
}  // namespace kx
