// Set_Abonent of libkxabon.so as the programs call it: loaded by name, the dialog answered as a
// user would, and the record found afterwards by kxcommon's phone book search.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <functional>

#include "client/common/short_string.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/kxabon/book_files.h"
#include "client/kxabon/kxabon.h"
#include "client/kxcommon/kxcommon.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Drives both libraries over one temporary data folder: kxabon writes the books through its dialog
// and kxcommon reads them back, so a match shows that the two agree on the file format. The
// dialogs are modal and hold up the call, so their answers have to be queued with Answer before
// setAbonent_ is called.
class SetAbonentLibrary : public ::testing::Test {
 protected:
  SetAbonentLibrary() {
    testing::App();
    char pattern[] = "/tmp/setabonent-XXXXXX";
    root_ = mkdtemp(pattern);
    data_ = root_ + "/data/";
    fs::create_directories(data_ + "PhoneBooks/Service");
    fs::create_directories(root_ + "/run");
    setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
    const std::string registry = root_ + "/registry.ini";
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
    setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
    const std::string folder = std::string(KX_PROGRAM_DIR) + "/";
    std::string error;
    EXPECT_TRUE(kxabon_.Load(folder + platform::SharedLibraryFileName("kxabon"), &error)) << error;
    EXPECT_TRUE(kxcommon_.Load(folder + platform::SharedLibraryFileName("kxcommon"), &error)) << error;
    setAbonent_ = kxabon_.Bind<std::remove_pointer_t<Set_AbonentProc>>("Set_Abonent");
    createBook_ = kxabon_.Bind<std::remove_pointer_t<Create_NewBookProc>>("Create_NewBook");
    search_ = kxcommon_.Bind<std::remove_pointer_t<SearchAbonentProc>>("SearchAbonent");
    // The text fields begin with a length byte, so a record of zero bytes has empty strings
    // throughout.
    std::memset(&record_, 0, sizeof record_);
    record_.Priority = 8;
  }
  ~SetAbonentLibrary() override { fs::remove_all(root_); }

  // Builds the form in which setAbonent_ takes a path: a length byte, then up to 255 characters in
  // code page 1251, in a buffer of 256 bytes. Passing data() of the returned temporary works
  // because it lives until the calling expression ends.
  static std::vector<uint8_t> BookString(const std::string& path) {
    std::vector<uint8_t> text(256, 0);
    SetShortString(text.data(), text.size(), platform::Utf8ToCp1251(path));
    return text;
  }
  // Runs `act` on each modal box as it comes up, in order.
  struct NextBox {
    // Shared, because each timer shot carries its own copy of NextBox while all of them must take
    // steps off one list.
    std::shared_ptr<std::vector<std::function<void(QDialog&)>>> remaining;
    void operator()() const {
      // One more shot is queued than there are steps; the last one finds the list empty and ends
      // the chain.
      if (remaining->empty()) return;
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      auto step = remaining->front();
      // The step is copied out and removed, and the next shot queued, before the step runs. A step
      // may bring up another box from inside its own handler and not return until that box closes;
      // the following step can then still run in the nested event loop.
      remaining->erase(remaining->begin());
      QTimer::singleShot(0, NextBox{remaining});
      step(*box);
    }
  };
  static void Answer(std::vector<std::function<void(QDialog&)>> steps) {
    QTimer::singleShot(0, NextBox{std::make_shared<std::vector<std::function<void(QDialog&)>>>(std::move(steps))});
  }
  // The widgets are found by object name, so renaming them in the dialog breaks these tests. The
  // text goes in as key events, so the fields' own input handling takes part.
  static void TypePhoneAndOk(QDialog& dialog, const char* phone, const char* lastName) {
    EXPECT_EQ(dialog.objectName(), "TAbonDlg");
    QTest::keyClicks(dialog.findChild<QLineEdit*>("Fild_tel"), phone);
    QTest::keyClicks(dialog.findChild<QLineEdit*>("Fild_fam"), lastName);
    QTest::mouseClick(dialog.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  }

  std::string root_, data_;
  platform::SharedLibrary kxabon_, kxcommon_;
  std::remove_pointer_t<Set_AbonentProc>* setAbonent_ = nullptr;
  std::remove_pointer_t<Create_NewBookProc>* createBook_ = nullptr;
  std::remove_pointer_t<SearchAbonentProc>* search_ = nullptr;
  TAbonRecord record_;
};

TEST_F(SetAbonentLibrary, SavedRecordIsFoundByThePhoneBookSearch) {
  ASSERT_TRUE(setAbonent_ && createBook_ && search_);
  ASSERT_EQ(createBook_("clients.bkx", 0), -1);
  const std::string book = data_ + "PhoneBooks/clients.bkx";
  Answer({[](QDialog& d) { TypePhoneAndOk(d, "3216549", "Petrov"); }});
  EXPECT_EQ(setAbonent_(300, 200, &record_, 0, BookString(book).data(), 7), 2);
  // The header and the one saved record make two records.
  EXPECT_EQ(fs::file_size(book), 2 * kBookRecordSize);

  char foundBook[256] = {};
  TAbonRecord found {};
  // The search gives the book's path as a plain C string, unlike the length-prefixed form that
  // setAbonent_ takes.
  EXPECT_EQ(search_("3216549", foundBook, &found, 0), 10);
  EXPECT_EQ(std::string(foundBook), book);
  EXPECT_EQ(ShortStringText(found.LastName), "Petrov");

  // Cancelled: nothing is written.
  Answer({[](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }});
  EXPECT_EQ(setAbonent_(300, 200, &record_, 2, BookString(book).data(), 1), 0);
  EXPECT_EQ(fs::file_size(book), 2 * kBookRecordSize);
}

TEST_F(SetAbonentLibrary, MissingServiceListIsMadeAndTheRecordAdded) {
  // The fixture makes the Service folder but no list in it, so the call has to make the file as
  // well as add the record.
  const std::string black = data_ + "PhoneBooks/Service/" + kBlackList;
  Answer({[](QDialog& d) { TypePhoneAndOk(d, "5550001", "Spam"); }});
  EXPECT_EQ(setAbonent_(300, 200, &record_, 0, BookString(black).data(), -1), 2);
  char foundBook[256] = {};
  TAbonRecord found {};
  EXPECT_EQ(search_("5550001", foundBook, &found, 1), 11);
}

TEST_F(SetAbonentLibrary, ProtectedBookTakesRecordsOnlyWithItsPassword) {
  ASSERT_EQ(createBook_("private.bkx", 0), -1);
  const std::string book = data_ + "PhoneBooks/private.bkx";
  TBookHeader header {};
  ASSERT_TRUE(ReadBookRecord(book, 0, &header));
  // Turns the plain book into a protected one by putting a password check into its header, which
  // is record 0.
  SetShortString(header.PasswordCheck, MakePasswordCheck("pass"));
  {
    // Mode r+b overwrites from the start and keeps the rest of the file. Closing it in this block
    // flushes the header before the library reads the book.
    FILE* file = fopen(book.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    fwrite(&header, sizeof header, 1, file);
    fclose(file);
  }
  QString warning;
  // A wrong password brings up two boxes in a row, the password box and then the warning, so two
  // steps are queued.
  Answer({[](QDialog& d) {
            EXPECT_EQ(d.objectName(), "Tpass_spr");
            d.findChild<QLineEdit*>("Ed_pass")->insert("wrong");
            QTest::keyClick(d.findChild<QLineEdit*>("Ed_pass"), Qt::Key_Return);
          },
          [&warning](QDialog& d) {
            // The last label with any text wins. Accepting the box afterwards matters, as
            // setAbonent_ can't return while it is open.
            for (QLabel* label : d.findChildren<QLabel*>())
              if (!label->text().isEmpty()) warning = label->text();
            d.accept();
          }});
  EXPECT_EQ(setAbonent_(300, 200, &record_, 0, BookString(book).data(), -1), 0);
  EXPECT_EQ(warning, "Пароль не верен");
  // Still the header alone: the refused call added no record.
  EXPECT_EQ(fs::file_size(book), kBookRecordSize);

  Answer({[](QDialog& d) {
            d.findChild<QLineEdit*>("Ed_pass")->insert("pass");
            QTest::keyClick(d.findChild<QLineEdit*>("Ed_pass"), Qt::Key_Return);
          },
          [](QDialog& d) { TypePhoneAndOk(d, "7770000", "Secret"); }});
  EXPECT_EQ(setAbonent_(300, 200, &record_, 0, BookString(book).data(), -1), 2);
  // Stored scrambled, as the book's format needs; the caller keeps its plain record.
  TAbonRecord stored {};
  ASSERT_TRUE(ReadBookRecord(book, 1, &stored));
  EXPECT_NE(ShortStringText(stored.Phone), "7770000");
  // The header in memory has the same contents as the one written to the file, so the key made
  // from it fits this book.
  UnscrambleRecord(stored, BookKey(header));
  EXPECT_EQ(ShortStringText(stored.Phone), "7770000");
  EXPECT_EQ(ShortStringText(record_.Phone), "7770000");
}

}  // namespace
}  // namespace kx
